/*
 * Exercises Display, which composes the desktop's visible forms into one frame, says whether a
 * render drew anything, saves screenshots and pumps SDL events into a raw key hook and the active
 * form. The fixture writes a 640x480 background PNG, left half red and right half blue, and a skin
 * whose BACK object shows it over the whole screen next to an empty MSG object. Forms run on an
 * event loop driven by a virtual clock, so fades advance only when the test moves the clock. Every
 * Display here is headless, and each render is read back through Frame() with PixelAt. The last
 * test checks the SDL-to-set-1 scan code table on its own.
 */
#include "skin/Display.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "SkinTestUtil.h"
#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "skin/Desktop.h"
#include "skin/Form.h"
#include "skin/ScanCodes.h"
#include "skin/SegmentLabel.h"

namespace skin {
namespace {

using test::PixelAt;

// Appends each key character it receives, so a test can tell which form got typed input and in
// what order.
class KeyForm final : public Form {
 public:
  using Form::Form;
  std::string keys;

 protected:
  void OnKeyPress(char key) override { keys.push_back(key); }
};

class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    // FreshDir is keyed by the test's name, so each test writes its PNG and skin into a folder of
    // its own.
    dir = test::FreshDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    test::WritePng(dir / "back.png", 640, 480, [](int x, int) {
      return x < 320 ? Color{200, 0, 0, 255} : Color{0, 0, 200, 255};
    });
    // The image is named without its extension. MSG has no image, so a later test can give it a
    // caption without touching the background.
    test::WriteText(dir / "main.skin",
                    "[skin]\n[BACK]\nleft=0\ntop=0\nwidth=640\nheight=480\nimage=back\n"
                    "[MSG]\nleft=18\ntop=435\nwidth=373\nheight=43\n");
  }
  std::filesystem::path dir;
  platform::VirtualClock clock;
  platform::EventLoop loop{clock, platform::EventLoop::Time::Virtual};
  Desktop desktop;
};

// The cover form is a 100x100 green square. Once it is shown it hides the menu's red at 10,10 but
// not at 110,10. Showing the menu again raises it back over the cover. With the menu hidden, the
// frame is black wherever no form lies.
TEST_F(DisplayTest, ComposesVisibleFormsInStackingOrder) {
  Display display(desktop, DisplayMode::Headless);
  KeyForm menu(desktop, loop);
  menu.Skin().Load(dir, "main");
  SegmentLabel credits(2, Rect{563, 440, 42, 30});
  credits.SetCaption("88");
  menu.AddWidget(credits);
  KeyForm cover(desktop, loop);
  cover.SetBounds(0, 0, 100, 100);
  cover.SetBackgroundColor(Color{0, 255, 0, 255});

  menu.Show();
  display.Render();
  EXPECT_EQ(PixelAt(display.Frame(), 10, 10), (Color{200, 0, 0, 255}));
  EXPECT_EQ(PixelAt(display.Frame(), 600, 10), (Color{0, 0, 200, 255}));
  // The point 573,455 lies inside the label's 42x30 box at 563,440, so it must take the label's
  // lit colour rather than the skin behind it.
  EXPECT_EQ(PixelAt(display.Frame(), 563 + 10, 440 + 15), credits.LitColor())
      << "widgets lie over the skin";

  cover.Show();
  display.Render();
  EXPECT_EQ(PixelAt(display.Frame(), 10, 10), (Color{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(display.Frame(), 110, 10), (Color{200, 0, 0, 255}));
  menu.Show();  // back on top
  display.Render();
  EXPECT_EQ(PixelAt(display.Frame(), 10, 10), (Color{200, 0, 0, 255}));
  menu.Hide();
  display.Render();
  EXPECT_EQ(PixelAt(display.Frame(), 10, 10), (Color{0, 255, 0, 255}));
  EXPECT_EQ(PixelAt(display.Frame(), 110, 10), kBlack) << "nothing under the small form";
}

// Render returns true only when it actually drew: on the first frame, after a label or skin
// caption changes, and while a fade runs. The fade lasts 100 clock units. At 50 it is still
// running. At 110 it is over, so nothing changed and Render returns false. Redraw::Always forces a
// draw anyway.
TEST_F(DisplayTest, RedrawsOnlyWhenSomethingChangedOrAFadeRuns) {
  Display display(desktop, DisplayMode::Headless);
  KeyForm menu(desktop, loop);
  menu.Skin().Load(dir, "main");
  SegmentLabel credits(2, Rect{563, 440, 42, 30});
  menu.AddWidget(credits);
  menu.Show();
  EXPECT_TRUE(display.Render());
  EXPECT_FALSE(display.Render());
  credits.SetCaption("01");
  EXPECT_TRUE(display.Render());
  EXPECT_FALSE(display.Render());
  // "msg" finds the object declared as [MSG], so the lookup ignores case.
  menu.Skin().Find("msg")->SetCaption("INSERT COIN");
  EXPECT_TRUE(display.Render());
  menu.Skin().RunCommand(menu.Skin().Find("MSG"), "FadeImage(back,0,0,10,10,100)");
  EXPECT_TRUE(display.Render());
  clock.Advance(50);
  EXPECT_TRUE(display.Render()) << "mid-fade";
  clock.Advance(60);
  EXPECT_FALSE(display.Render()) << "the fade is over";
  EXPECT_TRUE(display.Render(Redraw::Always));
}

// A stale file already sits at the target name and must be replaced. The PNG read back is full
// size, and its corners match the red and blue halves.
TEST_F(DisplayTest, ScreenshotIsWrittenWholeUnderItsName) {
  Display display(desktop, DisplayMode::Headless);
  KeyForm menu(desktop, loop);
  menu.Skin().Load(dir, "main");
  menu.Show();
  auto shot = dir / "shot.png";
  test::WriteText(shot, "an older screenshot");
  std::string error;
  ASSERT_TRUE(display.Screenshot(shot, &error)) << error;
  // The ASSERT stops the test before a null surface would be dereferenced.
  SurfacePtr png(IMG_Load(shot.c_str()));
  ASSERT_TRUE(png) << IMG_GetError();
  EXPECT_EQ(png->w, 640);
  EXPECT_EQ(png->h, 480);
  // The loaded PNG may come in any pixel layout, so it is converted to one fixed format before its
  // pixels are sampled.
  SurfacePtr argb(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  EXPECT_EQ(PixelAt(argb.get(), 10, 10), (Color{200, 0, 0, 255}));
  EXPECT_EQ(PixelAt(argb.get(), 630, 470), (Color{0, 0, 200, 255}));
  // Only the screenshot is left in the folder: no temporary file.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    files++;
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
  // Three entries are expected: back.png, main.skin and shot.png.
  EXPECT_EQ(files, 3);
}

// A failed screenshot returns false, explains itself in the error string, and creates no folder
// along the missing path.
TEST_F(DisplayTest, ScreenshotIntoAMissingFolderFailsAndSaysWhy) {
  Display display(desktop, DisplayMode::Headless);
  std::string error;
  EXPECT_FALSE(display.Screenshot(dir / "no" / "such" / "shot.png", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// Pushes a key event as the window system would deliver it.
void PushKey(SDL_Scancode code, bool down, bool repeat = false) {
  // Zero-initialising the event leaves fields this helper does not set, such as modifiers and
  // window id, at zero.
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = code;
  // The key symbol is taken from the scancode through the current keyboard layout, as the window
  // system itself would fill it.
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  SDL_PushEvent(&e);
}

void PushText(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL_strlcpy cuts the text to the fixed event buffer and always terminates it.
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  SDL_PushEvent(&e);
}

// The hook sees each key press and release as a set-1 code, but not auto-repeats and not keys with
// no set-1 code. Returning true for code 200 takes the key, so the text event "8" that follows it
// is dropped. The 5 key reports 6 and is not taken, so its text "5" is typed. Return arrives as
// '\r'. Of the last text, only 'S' is kept. All typed text goes to test, the form shown last, and
// the quit event calls OnQuit.
TEST_F(DisplayTest, PumpHandsKeysToTheHookAndTheActiveForm) {
  Display display(desktop, DisplayMode::Headless);
  KeyForm main(desktop, loop);
  KeyForm test(desktop, loop);
  main.Show();
  test.Show();
  std::vector<std::pair<int, bool>> raw;
  display.RawKeyHook = [&](int code, bool down) {
    raw.emplace_back(code, down);
    return code == 200;  // the panel takes cursor up; its text would not be typed
  };
  bool quit = false;
  display.OnQuit = [&] { quit = true; };
  // Draining first means events already queued before the test cannot reach the hook or the forms.
  display.Pump();  // drop what the window system had queued

  PushKey(SDL_SCANCODE_UP, true);
  PushKey(SDL_SCANCODE_UP, true, true);  // auto-repeat: not reported again
  PushText("8");                         // stands for the text of a taken key: dropped
  PushKey(SDL_SCANCODE_UP, false);
  PushKey(SDL_SCANCODE_5, true);
  PushText("5");
  PushKey(SDL_SCANCODE_RETURN, true);
  PushKey(SDL_SCANCODE_APPLICATION, true);  // no set-1 code
  PushText("S\xC3\xA9");                    // a non-ASCII character is dropped
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  display.Pump();

  EXPECT_EQ(
      raw, (std::vector<std::pair<int, bool>>{{200, true}, {200, false}, {6, true}, {0x1C, true}}));
  EXPECT_EQ(test.keys, "5\rS");
  EXPECT_EQ(main.keys, "");
  EXPECT_TRUE(quit);
}

// Keys with no set-1 code, including SDL_SCANCODE_UNKNOWN, map to 0. On a failure the scancode's
// name is printed.
TEST(ScanCodes, Set1CodesOfThePanelKeys) {
  struct {
    SDL_Scancode key;
    int code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},      {SDL_SCANCODE_1, 2},        {SDL_SCANCODE_2, 3},
      {SDL_SCANCODE_5, 6},           {SDL_SCANCODE_6, 7},        {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_DOWN, 208},      {SDL_SCANCODE_LEFT, 203},   {SDL_SCANCODE_RIGHT, 205},
      {SDL_SCANCODE_LCTRL, 29},      {SDL_SCANCODE_LALT, 56},    {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_LSHIFT, 42},     {SDL_SCANCODE_Z, 44},       {SDL_SCANCODE_R, 19},
      {SDL_SCANCODE_F, 33},          {SDL_SCANCODE_D, 32},       {SDL_SCANCODE_G, 34},
      {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_S, 31},       {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_W, 17},          {SDL_SCANCODE_E, 18},       {SDL_SCANCODE_F2, 0x3C},
      {SDL_SCANCODE_F3, 0x3D},       {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_8, 0x48},
      {SDL_SCANCODE_APPLICATION, 0}, {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (auto& c : cases) EXPECT_EQ(Set1ScanCode(c.key), c.code) << SDL_GetScancodeName(c.key);
}

}  // namespace
}  // namespace skin
