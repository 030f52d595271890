/*
 * Tests SkinEngine: loading skin text or a skin file into a tree of SkinObjects under a nameless
 * root, lookup by name, running command text (ChangeImage, FadeImage, action) on objects,
 * dispatching events to an object and its descendants, and timed fades measured against a
 * VirtualClock. The fixture loads kTree before each test and records every number given to
 * OnCustomAction, so tests compare that vector. ParseCommandText is also tested on its own for
 * which commands it drops. Generation is checked as a counter that moves on each visible change.
 */
#include "skin/SkinEngine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "skin/SkinCommand.h"

namespace skin {
namespace {

// Two panels, each with children; a name that occurs twice to tell depth-first from other
// orders.
constexpr const char* kTree = R"([skin]
width=640
height=480
[PANEL_A]
left=10
top=10
width=300
height=200
[Twin]
left=400
top=1
width=1
height=1
[Twin]
parent=PANEL_A
left=20
top=2
width=2
height=2
[BUT_1]
parent=PANEL_A
kind=button
left=25
top=47
width=205
height=33
image=bt1
src=0,0,205,32
onhover=ChangeImage(bt1,205,0,410,32);action(1)
onleave=ChangeImage(bt1,0,0,205,32)
onclick=action(101)
onrightclick=action(201)
[BUT_1_GLOW]
parent=BUT_1
left=25
top=47
width=10
height=10
onhover=ChangeImage(glow,1,1,2,2)
onleave=ChangeImage(glow,0,0,1,1)
onclick=action(999)
[LB_PER]
kind=label
left=465
top=110
width=160
height=30
onhover=ChangeImage(LXtestBMPS,20,230,190,255)
onleave=ChangeImage(LXtestBMPS,218,230,395,260)
onclick=ChangeImage(LXtestBMPS,20,300,190,330)
onrightclick=ChangeImage(LXtestBMPS,218,300,395,330)
)";

// clock is declared before engine, so it is constructed first and exists when the engine is built
// from it.
class SkinEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    engine.LoadFromText(kTree);
    // The handler is attached after loading and appends each action number, letting tests check
    // both which actions ran and in what order.
    engine.OnCustomAction = [this](int n) { actions.push_back(n); };
  }
  platform::VirtualClock clock;
  SkinEngine engine{clock};
  std::vector<int> actions;
};

TEST_F(SkinEngineTest, RootHoldsTheTopLevelObjects) {
  ASSERT_TRUE(engine.HasSkin());
  SkinObject* root = engine.Root();
  ASSERT_NE(root, nullptr);
  // The root takes its size from the [skin] width and height.
  EXPECT_EQ(root->Bounds(), (Rect{0, 0, 640, 480}));
  std::vector<std::string> names;
  for (SkinObject* c : root->Children()) names.push_back(c->Name());
  // Only objects without a parent hang from the root, in definition order; BUT_1, BUT_1_GLOW and
  // the nested Twin sit under PANEL_A.
  EXPECT_EQ(names, (std::vector<std::string>{"PANEL_A", "Twin", "LB_PER"}));
  EXPECT_EQ(engine.Find("BUT_1_GLOW")->Parent(), engine.Find("BUT_1"));
}

TEST_F(SkinEngineTest, FindIgnoresCaseAndSearchesDepthFirst) {
  // Lookups in any letter case return the same object, and Name keeps the case it was defined
  // with.
  EXPECT_EQ(engine.Find("but_1"), engine.Find("BUT_1"));
  EXPECT_EQ(engine.Find("bUt_1_gLoW")->Name(), "BUT_1_GLOW");
  // The Twin inside PANEL_A comes before the top-level Twin in a depth-first walk, though it is
  // defined after it.
  SkinObject* twin = engine.Find("TWIN");
  ASSERT_NE(twin, nullptr);
  // left=20 belongs to the Twin defined under PANEL_A; the top-level Twin has left=400.
  EXPECT_EQ(twin->Bounds().left, 20);
  EXPECT_EQ(engine.Find("nothing"), nullptr);
  EXPECT_EQ(engine.Find(""), nullptr) << "the root has no name";
}

TEST_F(SkinEngineTest, DefaultSourceIsTheImagesTopLeftObjectSized) {
  SkinEngine e{clock};
  e.LoadFromText("[A]\nwidth=30\nheight=20\nimage=pic\n");
  // With no src key the source is (0, 0, width, height), here (0, 0, 30, 20).
  EXPECT_EQ(e.Find("A")->Source(), (SourceRect{0, 0, 30, 20}));
  EXPECT_EQ(e.Find("A")->ImageName(), "pic");
}

TEST_F(SkinEngineTest, NoSkinBeforeLoadAndAfterAFailedLoad) {
  SkinEngine e{clock};
  EXPECT_FALSE(e.HasSkin());
  EXPECT_EQ(e.Root(), nullptr);
  EXPECT_EQ(e.Find("BUT_1"), nullptr);
  e.LoadFromText(kTree);
  // kTree loads first, so this checks that a failing load also drops the skin that was already
  // loaded.
  EXPECT_THROW(e.LoadFromText("[A]\nleft=x\n"), SkinError);
  EXPECT_FALSE(e.HasSkin());
  // Find returns nullptr once no skin is loaded, so this passes a null object to RunEvent.
  e.RunEvent(e.Find("BUT_1"), Event::Hover);  // null object: nothing happens
}

TEST_F(SkinEngineTest, LoadFindsTheFileWithoutRegardToCase) {
  auto dir = std::filesystem::path(testing::TempDir()) / "skin_load_case";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The file is named Main.SKIN but asked for as "main", so both the name and the extension are
  // matched without regard to case.
  std::ofstream(dir / "Main.SKIN") << "[skin]\nwidth=320\nheight=200\n[BACK]\nimage=LXUP\n";
  SkinEngine e{clock};
  e.Load(dir, "main");
  ASSERT_TRUE(e.HasSkin());
  EXPECT_EQ(e.Width(), 320);
  EXPECT_EQ(e.Folder(), dir);
  EXPECT_NE(e.Find("back"), nullptr);

  try {
    // The error text mentions "other.skin", so the name given is completed with the .skin
    // extension; the check after the catch shows the earlier skin is dropped here too.
    e.Load(dir, "other");
    FAIL() << "missing skin file loaded";
  } catch (const SkinError& err) {
    EXPECT_NE(std::string(err.what()).find("other.skin"), std::string::npos) << err.what();
  }
  EXPECT_FALSE(e.HasSkin());
}

TEST_F(SkinEngineTest, ChangeImageSetsImageAndRect) {
  SkinObject* msg = engine.Find("LB_PER");
  // The first argument becomes the image name and the four numbers become the source rect, with no
  // fade begun.
  engine.RunCommand(msg, "ChangeImage(Bt_Start,0,150,370,370)");
  EXPECT_EQ(msg->ImageName(), "Bt_Start");
  EXPECT_EQ(msg->Source(), (SourceRect{0, 150, 370, 370}));
  EXPECT_FALSE(msg->CurrentFade().has_value());
}

TEST_F(SkinEngineTest, SeveralCommandsRunInOrderAndActionsCallBack) {
  SkinObject* obj = engine.Find("LB_PER");
  // Commands are split on ';', blanks around them are allowed, a trailing ';' adds nothing, and
  // they run left to right, so the last ChangeImage wins.
  engine.RunCommand(obj, "action(7); ChangeImage(a,1,2,3,4) ;action(8);ChangeImage(b,5,6,7,8);");
  EXPECT_EQ(actions, (std::vector<int>{7, 8}));
  EXPECT_EQ(obj->ImageName(), "b");
  EXPECT_EQ(obj->Source(), (SourceRect{5, 6, 7, 8}));
}

TEST_F(SkinEngineTest, CommandNamesIgnoreCase) {
  SkinObject* obj = engine.Find("LB_PER");
  // A FadeImage with a duration of 0 is accepted and still switches the image.
  engine.RunCommand(obj, "CHANGEIMAGE(x,1,1,2,2);Action(0);ACTION(3);fadeimage(y,0,0,5,5,0)");
  EXPECT_EQ(actions, (std::vector<int>{0, 3}));
  EXPECT_EQ(obj->ImageName(), "y");
}

TEST_F(SkinEngineTest, ActionWithoutHandlerOrObjectIsHarmless) {
  // With no handler set, action does nothing. With a null object, ChangeImage has nothing to
  // change but action(4) still reaches the handler.
  engine.OnCustomAction = nullptr;
  engine.RunCommand(engine.Find("LB_PER"), "action(1)");
  engine.OnCustomAction = [this](int n) { actions.push_back(n); };
  engine.RunCommand(nullptr, "ChangeImage(a,1,2,3,4);action(4)");
  EXPECT_EQ(actions, (std::vector<int>{4}));
}

TEST(SkinCommandText, MalformedCommandsAreSkipped) {
  // Each entry alone must give no commands; wrapped between two good ones, exactly those two
  // remain.
  const char* bad[] = {
      "ChangeImage(img,1,2,3)",      // too few numbers
      "ChangeImage(img,1,2,3,4,5)",  // too many
      "ChangeImage(,1,2,3,4)",       // no image
      "ChangeImage(img,1,2,x,4)",    // not a number
      "ChangeImage img,1,2,3,4",     // no parentheses
      "ChangeImage(img,1,2,3,4",     // unclosed
      "FadeImage(img,1,2,3,4)",      // no duration
      "FadeImage(img,1,2,3,4,-5)",   // negative duration
      "action()",                    // no number
      "action(1,2)",                 // two numbers
      "action(one)",                 // not a number
      "Explode(3)",                  // unknown command
      "action((1))",                 // nested parentheses
  };
  for (const char* text : bad) {
    EXPECT_TRUE(ParseCommandText(text).empty()) << text;
    // One bad command does not stop the good ones around it.
    auto cmds = ParseCommandText(std::string("action(1);") + text + ";action(2)");
    ASSERT_EQ(cmds.size(), 2u) << text;
    EXPECT_EQ(cmds[0].action, 1);
    EXPECT_EQ(cmds[1].action, 2);
  }
}

TEST(SkinCommandText, ReadsArgumentsWithBlanksAndSigns) {
  // Blanks around the name, the parentheses and each argument are allowed, and numbers may carry a
  // sign.
  auto cmds = ParseCommandText(" FadeImage( LXtestDWN , 20, 40 ,520,70, 200 ) ; action( -1 )");
  ASSERT_EQ(cmds.size(), 2u);
  // For FadeImage the fourth field holds the duration, 200, and the action field is 0.
  EXPECT_EQ(cmds[0], (Command{CommandKind::FadeImage, "LXtestDWN", {20, 40, 520, 70}, 200, 0}));
  EXPECT_EQ(cmds[1].kind, CommandKind::Action);
  EXPECT_EQ(cmds[1].action, -1);
}

// Hover and Leave run on the object and then on all its descendants; Click and RightClick run only
// on the object itself.
TEST_F(SkinEngineTest, HoverAndLeaveRunOnChildrenClickDoesNot) {
  SkinObject* but = engine.Find("BUT_1");
  SkinObject* glow = engine.Find("BUT_1_GLOW");
  engine.RunEvent(but, Event::Hover);
  EXPECT_EQ(but->Source(), (SourceRect{205, 0, 410, 32}));
  EXPECT_EQ(glow->ImageName(), "glow");
  EXPECT_EQ(glow->Source(), (SourceRect{1, 1, 2, 2}));
  EXPECT_EQ(actions, (std::vector<int>{1}));

  engine.RunEvent(but, Event::Leave);
  EXPECT_EQ(but->Source(), (SourceRect{0, 0, 205, 32}));
  EXPECT_EQ(glow->Source(), (SourceRect{0, 0, 1, 1}));

  actions.clear();
  engine.RunEvent(but, Event::Click);
  engine.RunEvent(but, Event::RightClick);
  EXPECT_EQ(actions, (std::vector<int>{101, 201})) << "the child's click must not run";

  // Hover on the panel reaches the grandchild.
  engine.RunEvent(but, Event::Leave);
  actions.clear();
  // PANEL_A has no event texts of its own, yet its hover still reaches BUT_1 and, through it, the
  // grandchild BUT_1_GLOW.
  engine.RunEvent(engine.Find("PANEL_A"), Event::Hover);
  EXPECT_EQ(but->Source(), (SourceRect{205, 0, 410, 32}));
  EXPECT_EQ(glow->Source(), (SourceRect{1, 1, 2, 2}));
  EXPECT_EQ(actions, (std::vector<int>{1}));
}

TEST_F(SkinEngineTest, EventsRunOnDisabledObjects) {
  SkinObject* but = engine.Find("BUT_1");
  // Disabling makes Active false, but RunEvent still runs the event texts.
  but->SetEnabled(false);
  EXPECT_FALSE(but->Active());
  engine.RunEvent(but, Event::Hover);
  EXPECT_EQ(actions, (std::vector<int>{1}));
}

TEST_F(SkinEngineTest, ClearedEventTextRunsNothing) {
  SkinObject* but = engine.Find("BUT_1");
  // Clearing the object's own hover text leaves its source unchanged and runs no action, while its
  // children still run theirs.
  but->SetEventText(Event::Hover, "");
  EXPECT_EQ(but->EventText(Event::Hover), "");
  engine.RunEvent(but, Event::Hover);
  EXPECT_EQ(but->Source(), (SourceRect{0, 0, 205, 32}));
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(engine.Find("BUT_1_GLOW")->ImageName(), "glow") << "children still run";
}

// Index 1..4 runs LB_PER's hover, leave, click and right-click texts in that order, each with a
// distinct source rect. Indices 0, 5 and -1 run nothing, so the rect from k=4 remains.
TEST_F(SkinEngineTest, RunEventByIndexShowsValueK) {
  SkinObject* label = engine.Find("LB_PER");
  const SourceRect expected[] = {
      {20, 230, 190, 255}, {218, 230, 395, 260}, {20, 300, 190, 330}, {218, 300, 395, 330}};
  for (int k = 1; k <= 4; ++k) {
    engine.RunEventByIndex(label, k);
    EXPECT_EQ(label->Source(), expected[k - 1]) << "k=" << k;
  }
  for (int k : {0, 5, -1}) {
    engine.RunEventByIndex(label, k);
    EXPECT_EQ(label->Source(), expected[3]) << "k=" << k << " must run nothing";
  }
}

// The handler clears the hover text that is running and runs another command. The action still
// fires exactly once, the inner command takes effect, and the child's hover still runs.
TEST_F(SkinEngineTest, CustomActionMayRunCommandsAndClearTextsWhileAnEventRuns) {
  SkinObject* but = engine.Find("BUT_1");
  SkinObject* label = engine.Find("LB_PER");
  engine.OnCustomAction = [&](int n) {
    actions.push_back(n);
    but->SetEventText(Event::Hover, "");
    engine.RunCommand(label, "ChangeImage(from_action,0,0,9,9)");
  };
  engine.RunEvent(but, Event::Hover);
  EXPECT_EQ(actions, (std::vector<int>{1}));
  EXPECT_EQ(label->ImageName(), "from_action");
  EXPECT_EQ(engine.Find("BUT_1_GLOW")->ImageName(), "glow");
}

TEST_F(SkinEngineTest, FadeImageBlendsOverItsDurationOnTheClock) {
  SkinObject* obj = engine.Find("BUT_1");
  // Moving the clock forward first means the fade starts at a nonzero time, so the test does not
  // rely on a start at 0.
  clock.Advance(1000);
  engine.RunCommand(obj, "FadeImage(LXtestDWN,20,40,520,70,200)");
  EXPECT_EQ(obj->ImageName(), "LXtestDWN");
  ASSERT_TRUE(obj->CurrentFade().has_value());
  // from is the look before the fade: image bt1 with BUT_1's src (0, 0, 205, 32).
  EXPECT_EQ(obj->CurrentFade()->from, (Look{"bt1", {0, 0, 205, 32}}));
  platform::Millis t0 = clock.Now();
  EXPECT_DOUBLE_EQ(obj->BlendFraction(t0), 0.0);
  EXPECT_TRUE(engine.Fading());
  clock.Advance(50);
  // The fraction is elapsed time over duration: 50 of 200 ms is 0.25, 100 of 200 is 0.5, and at
  // 200 of 200 it is 1.0 and Fading becomes false.
  EXPECT_DOUBLE_EQ(obj->BlendFraction(clock.Now()), 0.25);
  clock.Advance(50);
  EXPECT_DOUBLE_EQ(obj->BlendFraction(clock.Now()), 0.5);
  EXPECT_TRUE(engine.Fading());
  clock.Advance(100);
  EXPECT_DOUBLE_EQ(obj->BlendFraction(clock.Now()), 1.0);
  EXPECT_FALSE(engine.Fading());

  // A fade started during another starts from the look the running one heads for.
  engine.RunCommand(obj, "FadeImage(A,0,0,1,1,100)");
  clock.Advance(10);
  // The second fade starts 10 ms into the first; its from is A, where the first was heading, and
  // its fraction restarts at 0.
  engine.RunCommand(obj, "FadeImage(B,0,0,2,2,100)");
  EXPECT_EQ(obj->CurrentFade()->from.image, "A");
  EXPECT_DOUBLE_EQ(obj->BlendFraction(clock.Now()), 0.0);

  // ChangeImage ends a fade at once.
  engine.RunCommand(obj, "ChangeImage(C,0,0,3,3)");
  EXPECT_FALSE(obj->CurrentFade().has_value());
  EXPECT_FALSE(engine.Fading());
}

TEST_F(SkinEngineTest, GenerationMovesOnEveryVisibleChange) {
  SkinObject* but = engine.Find("BUT_1");
  // Runs fn and reports whether the engine's Generation counter changed.
  auto changes = [&](auto&& fn) {
    std::uint64_t before = engine.Generation();
    fn();
    return engine.Generation() != before;
  };
  EXPECT_TRUE(changes([&] { but->SetCaption(" GAME"); }));
  EXPECT_FALSE(changes([&] { but->SetCaption(" GAME"); })) << "same caption is no change";
  EXPECT_TRUE(changes([&] { but->SetEnabled(false); }));
  EXPECT_TRUE(changes([&] { but->SetVisible(false); }));
  EXPECT_TRUE(changes([&] { engine.RunCommand(but, "ChangeImage(x,0,0,1,1)"); }));
  EXPECT_TRUE(changes([&] { engine.RunCommand(but, "FadeImage(y,0,0,1,1,10)"); }));
  EXPECT_TRUE(changes([&] { but->SetBounds(Rect{1, 2, 3, 4}); }));
  EXPECT_TRUE(changes([&] { engine.Repaint(); }));
  // An action command alters nothing drawn, so Generation stays.
  EXPECT_FALSE(changes([&] { engine.RunCommand(but, "action(5)"); }));
}

}  // namespace
}  // namespace skin
