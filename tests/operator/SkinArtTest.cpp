// The operator skins as the screens show them: skingen is run into a temporary folder, and every
// image part the definitions and the screens' own commands show is checked against the images -
// it exists, lit and plain looks differ, plain items join the background without a seam, and
// every value cell fills its window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "skin/SkinCommand.h"
#include "skin/SkinDefinition.h"
#include "tests/common/SkinImages.h"
#include "tests/common/TempDir.h"

namespace {

namespace fs = std::filesystem;
using test::LoadPng;
using test::MaxChannelDiff;
using test::Over;
using test::Pixels;

// The four skins generated once by SetUpTestSuite and walked by each test below; every name here
// must have a definition under assets/skins and an output folder from skingen.
const char* const kSkins[] = {"test", "settings", "inptest", "montest"};

// Reads the whole file into one string for ParseSkinDefinition.
std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A part of an image as an object shows it: from the object's top-left, cut to its size.
struct Shown {
  std::string image;
  skin::SourceRect part;
};

class OperatorSkins : public ::testing::Test {
 protected:
  // Runs skingen once for the whole suite into one temporary folder that every test reads; out_
  // lives until TearDownTestSuite deletes it, and ok_ keeps only whether skingen exited with 0.
  static void SetUpTestSuite() {
    out_ = new test::TempDir;
    // The folder is quoted so a path with spaces stays one argument; each skin adds its own --skin
    // option.
    std::string args = "--out '" + out_->path().string() + "'";
    for (const char* s : kSkins) args += std::string(" --skin ") + s;
    ok_ = test::RunSkingen(args, test::SkingenErrors::Shown) == 0;
  }
  static void TearDownTestSuite() { delete out_; }

  // Stops each test at once when skingen failed, rather than letting it report every image as
  // missing.
  void SetUp() override { ASSERT_TRUE(ok_) << "skingen failed"; }

  // Definitions come from the source tree, while the images they name come from skingen's output
  // folder.
  skin::SkinDefinition Definition(const std::string& skin) {
    const fs::path file = fs::path(LUDRIX_SOURCE_DIR) / "assets/skins" / skin / (skin + ".skin");
    return skin::ParseSkinDefinition(Text(file), file.string());
  }
  // Caches each PNG under "skin/name"; a zero width marks an entry not yet loaded. The reference
  // stays valid because std::map never moves its nodes.
  const Pixels& Image(const std::string& skin, const std::string& name) {
    auto& slot = images_[skin + "/" + name];
    if (slot.w == 0) slot = LoadPng(out_->path() / skin / (name + ".png"));
    return slot;
  }
  // The image parts an event text shows.
  static std::vector<Shown> Parts(const std::string& text) {
    // Action commands show no image, so only the other command kinds give parts, in command order.
    std::vector<Shown> parts;
    for (const skin::Command& c : skin::ParseCommandText(text))
      if (c.kind != skin::CommandKind::Action) parts.push_back({c.image, c.source});
    return parts;
  }

  static test::TempDir* out_;
  static bool ok_;
  std::map<std::string, Pixels> images_;
};

test::TempDir* OperatorSkins::out_ = nullptr;
bool OperatorSkins::ok_ = false;

// Parts the screens show with commands of their own, by object.
std::vector<std::pair<std::string, Shown>> ProgramParts(const std::string& skin) {
  std::vector<std::pair<std::string, Shown>> parts;
  // Only the test skin draws parts from its own commands; the other skins give an empty list.
  if (skin == "test") {
    // Five cells on row 50-85 of LXtestBMPS shown on LB_1; the first becomes {30,50,100,85}, 70 by
    // 35 pixels.
    const int rates[5][2] = {{30, 100}, {148, 225}, {270, 360}, {392, 482}, {520, 600}};
    for (const auto& r : rates) parts.push_back({"LB_1", {"LXtestBMPS", {r[0], 50, r[1], 85}}});
    const int digits[10][2] = {{40, 80},   {80, 110},  {115, 145}, {156, 190}, {198, 238},
                               {248, 290}, {294, 332}, {343, 382}, {396, 430}, {450, 488}};
    // The same ten digit cells (row 85-120) are listed for both VOL2 and VOL, giving 20 entries.
    for (const char* o : {"VOL2", "VOL"})
      for (const auto& d : digits) parts.push_back({o, {"LXtestBMPS", {d[0], 85, d[1], 120}}});
  }
  return parts;
}

TEST_F(OperatorSkins, EveryPartShownExistsAndLitDiffersFromPlain) {
  for (const char* name : kSkins) {
    const skin::SkinDefinition def = Definition(name);
    for (const skin::ObjectDefinition& obj : def.objects) {
      SCOPED_TRACE(std::string(name) + " " + obj.name);
      // One list per event text, plus a one-part list for each part the program shows on this
      // object.
      std::vector<std::vector<Shown>> looks;
      for (const std::string& text : obj.events) looks.push_back(Parts(text));
      for (const auto& [object, part] : ProgramParts(name))
        if (object == obj.name) looks.push_back({part});
      for (const auto& look : looks) {
        for (const Shown& s : look) {
          const Pixels& img = Image(name, s.image);
          // An ASSERT, because a missing image would make the size checks below meaningless.
          ASSERT_GT(img.w, 0) << s.image << " was not drawn";
          // Only the right and bottom edges are checked against the image size.
          EXPECT_LE(s.part.right, img.w) << s.image;
          EXPECT_LE(s.part.bottom, img.h) << s.image;
        }
      }
      // Hover (lit) against Leave (plain), as far as the object shows them.
      const auto hover = Parts(obj.events[skin::EventSlot(skin::Event::Hover)]);
      const auto leave = Parts(obj.events[skin::EventSlot(skin::Event::Leave)]);
      // rfind with position 0 is a prefix test: only BUT_ objects that show both a Hover and a
      // Leave part are compared.
      if (hover.empty() || leave.empty() || obj.name.rfind("BUT_", 0) != 0) continue;
      const Pixels& lit = Image(name, hover[0].image);
      const Pixels& plain = Image(name, leave[0].image);
      int most = 0;
      // The compared area is the smallest of the object and both parts, so each read stays inside
      // both parts.
      const int w = std::min({obj.rect.width, hover[0].part.Width(), leave[0].part.Width()});
      const int h = std::min({obj.rect.height, hover[0].part.Height(), leave[0].part.Height()});
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          most = std::max(most,
                          MaxChannelDiff(lit.At(hover[0].part.left + x, hover[0].part.top + y),
                                         plain.At(leave[0].part.left + x, leave[0].part.top + y)));
      // At least one pixel must differ by more than 80 in some channel.
      EXPECT_GT(most, 80) << "lit and plain look the same";
    }
  }
}

// The screen with every object in its plain look: its Leave part, or the part it starts with.
Pixels PlainScreen(const skin::SkinDefinition& def,
                   const std::function<const Pixels&(const std::string&)>& image) {
  // An opaque black 640x480 screen that objects are drawn onto in definition order, so later
  // objects cover earlier ones.
  Pixels screen{640, 480, std::vector<std::uint32_t>(640 * 480, 0xFF000000u)};
  for (const skin::ObjectDefinition& obj : def.objects) {
    // Without a Leave part, the object's own image and source rect are used, or an empty rect when
    // it has no source.
    Shown look{obj.image, obj.source.value_or(skin::SourceRect{})};
    const auto leave = [&] {
      std::vector<Shown> parts;
      for (const skin::Command& c :
           skin::ParseCommandText(obj.events[skin::EventSlot(skin::Event::Leave)]))
        if (c.kind != skin::CommandKind::Action) parts.push_back({c.image, c.source});
      return parts;
    }();
    // The last Leave part is the one left on screen, since it is drawn last.
    if (!leave.empty()) look = leave.back();
    if (look.image.empty()) continue;
    const Pixels& img = image(look.image);
    const int w = std::min(obj.rect.width, look.part.Width());
    const int h = std::min(obj.rect.height, look.part.Height());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = obj.rect.left + x, sy = obj.rect.top + y;
        // Pixels outside the 640x480 screen are dropped.
        if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
        std::uint32_t& dst = screen.argb[std::size_t(sy) * 640 + sx];
        // Blends the image pixel over what is already there, so transparent parts let the objects
        // beneath show.
        dst = Over(img.At(look.part.left + x, look.part.top + y), dst);
      }
  }
  return screen;
}

TEST_F(OperatorSkins, PlainItemsJoinTheBackgroundWithoutASeam) {
  for (const char* name : kSkins) {
    const skin::SkinDefinition def = Definition(name);
    // The first object's image counts as the background.
    const std::string background = def.objects.front().image;
    const Pixels screen = PlainScreen(
        def, [&](const std::string& image) -> const Pixels& { return Image(name, image); });
    for (const skin::ObjectDefinition& obj : def.objects) {
      const auto leave = Parts(obj.events[skin::EventSlot(skin::Event::Leave)]);
      // Only items whose plain look is cut from the background image itself are checked; BACK is
      // skipped.
      if (obj.name == "BACK" || leave.empty() || leave.back().image != background) continue;
      SCOPED_TRACE(std::string(name) + " " + obj.name);
      // Each pixel just inside the shown part against its neighbour just outside.
      const int w = std::min(obj.rect.width, leave.back().part.Width());
      const int h = std::min(obj.rect.height, leave.back().part.Height());
      // r and b are the last column and row drawn, inclusive.
      const int l = obj.rect.left, t = obj.rect.top, r = l + w - 1, b = t + h - 1;
      int worst = 0;
      for (int x = l; x <= r; ++x) {
        // Each edge row and column is compared with the pixel just outside it; edges lying on the
        // screen border are skipped.
        if (t > 0) worst = std::max(worst, MaxChannelDiff(screen.At(x, t), screen.At(x, t - 1)));
        if (b < 479) worst = std::max(worst, MaxChannelDiff(screen.At(x, b), screen.At(x, b + 1)));
      }
      for (int y = t; y <= b; ++y) {
        if (l > 0) worst = std::max(worst, MaxChannelDiff(screen.At(l, y), screen.At(l - 1, y)));
        if (r < 639) worst = std::max(worst, MaxChannelDiff(screen.At(r, y), screen.At(r + 1, y)));
      }
      // A difference above 16 in any channel counts as a seam.
      EXPECT_LE(worst, 16);
    }
  }
}

TEST_F(OperatorSkins, ValueCellsFillTheirWindowsAndDifferFromEachOther) {
  // The flat, opaque colour of the value windows in the background image.
  const std::uint32_t kWindow = 0xFF05030Eu;
  struct Label {
    const char* skin;
    const char* object;
  };
  for (const Label& label : {Label{"test", "LB_1"}, Label{"test", "VOL"}, Label{"test", "VOL2"},
                             Label{"settings", "LB_UP"}, Label{"settings", "LB_PER"}}) {
    SCOPED_TRACE(std::string(label.skin) + " " + label.object);
    const skin::SkinDefinition def = Definition(label.skin);
    const auto obj = std::find_if(def.objects.begin(), def.objects.end(),
                                  [&](const auto& o) { return o.name == label.object; });
    ASSERT_NE(obj, def.objects.end());
    std::vector<Shown> values;
    for (const auto& [o, part] : ProgramParts(label.skin))
      if (o == label.object) values.push_back(part);
    // VOL2's event parts are left out, so it is checked only on the ten digit cells the program
    // shows; the other labels add every part their events show.
    if (std::string(label.object) != "VOL2")
      for (const std::string& text : obj->events)
        for (const Shown& s : Parts(text)) values.push_back(s);
    ASSERT_FALSE(values.empty());
    // The window under the object is the flat window colour at its corners.
    const Pixels& back = Image(label.skin, def.objects.front().image);
    const skin::Rect& o = obj->rect;
    for (auto [x, y] :
         {std::pair{o.left, o.top}, std::pair{o.Right() - 1, o.top},
          std::pair{o.left, o.Bottom() - 1}, std::pair{o.Right() - 1, o.Bottom() - 1}})
      EXPECT_LE(MaxChannelDiff(back.At(x, y), kWindow), 2) << x << "," << y;
    std::vector<std::vector<std::uint32_t>> cells;
    for (const Shown& s : values) {
      const Pixels& strip = Image(label.skin, s.image);
      const int w = std::min(o.width, s.part.Width()), h = std::min(o.height, s.part.Height());
      std::vector<std::uint32_t> cell;
      // Largest channel difference between any border pixel of the cell and the window colour.
      int edge = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint32_t px = strip.At(s.part.left + x, s.part.top + y);
          cell.push_back(px);
          if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            edge = std::max(edge, MaxChannelDiff(px, kWindow));
        }
      // A border within 8 of the window colour means the cell blends into its window with no
      // visible frame.
      EXPECT_LE(edge, 8) << "cell at " << s.part.left << "," << s.part.top;
      // Each cell must differ from every earlier one; cells of different sizes also count as
      // different.
      for (const auto& other : cells) EXPECT_NE(other, cell) << "cell at " << s.part.left;
      cells.push_back(std::move(cell));
    }
  }
}

}  // namespace
