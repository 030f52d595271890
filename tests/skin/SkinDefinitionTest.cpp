/*
 * Tests ParseSkinDefinition, which turns INI-style skin text into a SkinDefinition holding the
 * skin-wide size and disabled colour plus an ordered list of object definitions. One fixture
 * exercises every key the objects read, both comment styles, trailing comments and value trimming,
 * and checks that keys nobody reads are passed over. A parameterised suite feeds one malformed
 * input per case and checks that the thrown SkinError carries the file name, the 1-based line and
 * a reason, with the message starting "file:line: ".
 */
#include "skin/SkinDefinition.h"

#include <gtest/gtest.h>

#include <string>

namespace skin {
namespace {

// Both comment styles appear, and a trailing comment follows a blank and ';'. Keys such as
// shininess and sparkle are read by no expectation and must not raise an error. The empty
// "parent=" means no parent, and align is written in two different cases.
constexpr const char* kGoodSkin = R"(; a small screen
# another comment style
[skin]
width=640
height=480
disabledcolor=#7F8081     ; trailing comment
shininess=12
[BACK]
kind=image
parent=
left=0
top=0
width=640
height=480
image=LXUP
src=0,0,640,480
[BUT_1]                    ; a menu button
kind=button
left=25
top=47
width=205
height=33
image=bt1
src=0,0,205,32
font=DejaVuSans-BoldOblique,16
textcolor=#FFee00
align=left
caption=  -->
onhover=ChangeImage(bt1,205,0,410,32);action(1)
onleave=ChangeImage(bt1,0,0,205,32)
onclick=action(101)
onrightclick=Action(0)
sparkle=yes
[Caption]
kind=label
parent=BUT_1
left=30
top=50
width=20
height=10
color=#102030
alpha=128
visible=0
align=Center
)";

TEST(SkinDefinition, ReadsEveryKeyAndIgnoresUnknownOnes) {
  SkinDefinition def = ParseSkinDefinition(kGoodSkin, "good.skin");
  EXPECT_EQ(def.width, 640);
  EXPECT_EQ(def.height, 480);
  // The colour text has no alpha part, so alpha comes out as 255.
  EXPECT_EQ(def.disabledColor, (Color{0x7F, 0x80, 0x81, 255}));
  // The [skin] section sets skin-wide values and is not an object, so only BACK, BUT_1 and Caption
  // are counted, in file order.
  ASSERT_EQ(def.objects.size(), 3u);

  const ObjectDefinition& back = def.objects[0];
  EXPECT_EQ(back.name, "BACK");
  EXPECT_EQ(back.kind, ObjectKind::Image);
  // An empty parent value gives the same -1 as having no parent key at all.
  EXPECT_EQ(back.parentIndex, -1);
  EXPECT_EQ(back.rect, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(back.image, "LXUP");
  EXPECT_EQ(back.source, (SourceRect{0, 0, 640, 480}));
  // fill stays unset when the section has no color key.
  EXPECT_FALSE(back.fill.has_value());
  EXPECT_EQ(back.alpha, 255);
  EXPECT_TRUE(back.visible);

  const ObjectDefinition& but = def.objects[1];
  EXPECT_EQ(but.kind, ObjectKind::Button);
  EXPECT_EQ(but.rect, (Rect{25, 47, 205, 33}));
  EXPECT_EQ(but.font, (FontSpec{"DejaVuSans-BoldOblique", 16}));
  EXPECT_EQ(but.textColor, (Color{0xFF, 0xEE, 0x00, 255}));
  EXPECT_EQ(but.align, Align::Left);
  // Both the leading blanks of "  -->" and any trailing blanks are removed.
  EXPECT_EQ(but.caption, "-->") << "values are trimmed";
  // EventSlot turns an Event into its index in the object's events array.
  EXPECT_EQ(but.events[EventSlot(Event::Hover)], "ChangeImage(bt1,205,0,410,32);action(1)")
      << "a ';' without a blank before it is part of the command text";
  EXPECT_EQ(but.events[EventSlot(Event::Leave)], "ChangeImage(bt1,0,0,205,32)");
  EXPECT_EQ(but.events[EventSlot(Event::Click)], "action(101)");
  EXPECT_EQ(but.events[EventSlot(Event::RightClick)], "Action(0)");

  const ObjectDefinition& cap = def.objects[2];
  EXPECT_EQ(cap.kind, ObjectKind::Label);
  // parent=BUT_1 resolves to BUT_1's position in objects, which is 1.
  EXPECT_EQ(cap.parentIndex, 1);
  // The color key sets fill; alpha=128 goes to its own field, so fill's alpha remains 255.
  EXPECT_EQ(cap.fill, (Color{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(cap.alpha, 128);
  EXPECT_FALSE(cap.visible);
  EXPECT_EQ(cap.align, Align::Center);
  EXPECT_FALSE(cap.source.has_value());
  EXPECT_TRUE(cap.image.empty());
}

TEST(SkinDefinition, ParentIsTheNearestObjectOfThatNameAbove) {
  // Objects are A(0), X(1), A(2), Y(3); "a" matches "A" without regard to case, and the A nearest
  // above Y, index 2, wins over index 0.
  SkinDefinition def = ParseSkinDefinition("[A]\n[X]\n[A]\n[Y]\nparent=a\n", "t.skin");
  ASSERT_EQ(def.objects.size(), 4u);
  EXPECT_EQ(def.objects[3].parentIndex, 2);
}

// One malformed input: what names the case and the generated test name, line is the expected
// 1-based error line, and reason must appear somewhere in the message.
struct MalformedCase {
  const char* what;
  const char* text;
  int line;
  const char* reason;  // part of the message
};

class SkinDefinitionMalformed : public testing::TestWithParam<MalformedCase> {};

// Only SkinError is caught, so any other exception fails the test as well.
TEST_P(SkinDefinitionMalformed, NamesFileAndLine) {
  const MalformedCase& c = GetParam();
  try {
    ParseSkinDefinition(c.text, "menu.skin");
    FAIL() << "no error for " << c.what;
  } catch (const SkinError& e) {
    EXPECT_EQ(e.File(), "menu.skin");
    EXPECT_EQ(e.Line(), c.line) << e.what();
    std::string msg = e.what();
    // rfind with a start position of 0 only matches at the beginning, so this checks that the
    // message starts with "menu.skin:<line>: ".
    EXPECT_EQ(msg.rfind("menu.skin:" + std::to_string(c.line) + ": ", 0), 0u) << msg;
    EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SkinDefinitionMalformed,
    testing::Values(
        MalformedCase{"no equals sign", "[skin]\nwidth=640\n\nheight 480\n", 4, "key=value"},
        MalformedCase{"key before any section", "; c\nwidth=640\n", 2, "outside"},
        MalformedCase{"empty key", "[A]\n=3\n", 2, "missing key"},
        MalformedCase{"unclosed section", "[skin]\n[BACK\n", 2, "']'"},
        MalformedCase{"empty section", "[ ]\n", 1, "empty section"},
        MalformedCase{"number with garbage", "[A]\nleft=12px\n", 2, "left"},
        MalformedCase{"negative width", "[A]\nwidth=-3\n", 2, "width"},
        MalformedCase{"unknown kind", "[A]\nkind=slider\n", 2, "slider"},
        MalformedCase{"colour without hash", "[A]\ncolor=FFFFFF\n", 2, "#RRGGBB"},
        MalformedCase{"skin colour", "[skin]\ndisabledcolor=#12\n", 2, "disabledcolor"},
        MalformedCase{"alpha out of range", "[A]\nalpha=256\n", 2, "alpha"},
        MalformedCase{"src with three numbers", "[A]\nsrc=1,2,3\n", 2, "src"},
        MalformedCase{"bad flag", "[A]\nvisible=maybe\n", 2, "visible"},
        MalformedCase{"font without size", "[A]\nfont=DejaVuSans\n", 2, "font"},
        MalformedCase{"font path", "[A]\nfont=../../etc/x,12\n", 2, "font"},
        MalformedCase{"bad align", "[A]\nalign=justify\n", 2, "align"},
        MalformedCase{"parent defined later", "[A]\nleft=1\nparent=B\n[B]\n", 3, "parent"},
        MalformedCase{"parent unknown", "[A]\n[B]\ntop=1\nparent=nope\n", 4, "nope"},
        MalformedCase{"own parent", "[A]\nparent=A\n", 2, "parent"}),
    [](const testing::TestParamInfo<MalformedCase>& info) {
      // gtest parameter names allow only letters, digits and '_', so every other character of the
      // description becomes '_'; the unsigned char cast keeps isalnum defined for bytes above 127.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace skin
