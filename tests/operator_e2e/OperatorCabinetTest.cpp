// The operator screens in the real front-end, headless: the test button and panel reports are
// posted to the main window with ludrix-post, as the control-panel reader posts them; every
// screen is looked at in the screenshot, and what the operator chose is checked on disk in
// CALC.INI (written when the menu closes) and PARAMS2.DAT (written at once).
//
// The screenshots are kept in <build>/test-output/operator/ for a person to look at.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "input/InputCodes.h"
#include "platform/Paths.h"
#include "platform/WindowEndpoint.h"
#include "tests/e2e/Cabinet.h"
#include "tests/frontend_catalogue/CatalogFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace input;
using namespace std::chrono_literals;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The colour of one pixel of a PNG file.
Rgb PixelAt(const fs::path& png, int x, int y) {
  Rgb c{-1, -1, -1};
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return c;
  if (SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0)) {
    const auto px = *reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(s->pixels) + std::size_t(y) * s->pitch + 4 * x);
    c = {int((px >> 16) & 0xFF), int((px >> 8) & 0xFF), int(px & 0xFF)};
    SDL_FreeSurface(s);
  }
  SDL_FreeSurface(raw);
  return c;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900);
  return text;
}

class OperatorCabinet : public ::testing::Test {
 protected:
  OperatorCabinet()
      : cab("NAMEFILE,NAMEGAME,GROUP,CREDITS,COINS,Nrplayer\n"
            "alpha,Alpha Attack,GR1,5,0,1\nbravo,Bravo Blast,GR1,9,0,2\n"
            "charlie,Charlie Chase,GR1,1,0,1\ndelta,Delta Drift,GR2,3,0,1\n"
            "echo,Echo Escape,GR2,7,0,2\n") {}

  // One panel report, handled before the next one is posted.
  void Press(std::int32_t code, std::int32_t lParam = kReportKey) {
    ASSERT_TRUE(cab.Post(WM_INPUTEVENT, static_cast<std::uint32_t>(code), lParam));
    std::this_thread::sleep_for(120ms);
  }
  void PressTimes(int times, std::int32_t code) {
    for (int i = 0; i < times; ++i) Press(code);
  }
  void TestButton() {
    Press(kcTest, kReportSpecial);
    Press(kcTest, kReportKey);
  }

  // Waits for a screenshot drawn after the last input has settled (fades included), keeps a
  // copy under name and returns it.
  fs::path Shot(const std::string& name) {
    const auto after = fs::file_time_type::clock::now() + 300ms;
    EXPECT_TRUE(e2e::WaitFor(
        [&] {
          std::error_code ec;
          const auto t = fs::last_write_time(cab.screenshot, ec);
          return !ec && t > after;
        },
        10))
        << "no fresh screenshot for " << name;
    const fs::path out = fs::path(LUDRIX_BUILD_DIR) / "test-output/operator";
    fs::create_directories(out);
    fs::copy_file(cab.screenshot, out / (name + ".png"), fs::copy_options::overwrite_existing);
    return out / (name + ".png");
  }

  e2e::Cabinet cab;
};

TEST_F(OperatorCabinet, ASessionAtThePanelChangesTheFilesAsChosen) {
  cab.WriteIni(
      "[ZEDOD]\niCoinCredits=1\niVolume=5\niCredits=4\niUserCounter=12\n"
      "iSysCounter=20\niUpdate=1\niUpdatePer=1\nDtUpdate=" +
      Today() + "\n");
  ASSERT_TRUE(cab.StartLudrix());
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iUpLevel").has_value(); }, 20));
  std::this_thread::sleep_for(500ms);

  TestButton();
  Press(kcP1Right);                // 3/1 -> 2/1
  Press(kcCoin1, kReportSpecial);  // reaches the menu, is not counted
  {
    const fs::path shot = Shot("test-menu");
    const Rgb bar = PixelAt(shot, 175, 55);  // CREDITS lit
    ASSERT_TRUE(bar.r > 150 && bar.g < 120)
        << "the test menu did not open: the program entry must create the operator screens";
    const Rgb plain = PixelAt(shot, 300, 110);  // MASTER VOLUME plain: dark backdrop
    EXPECT_LT(plain.r + plain.g + plain.b, 150);
  }
  Press(kcP1Down);
  Press(kcP1Left);  // volume 5 -> 4
  EXPECT_EQ(cab.IniValue("iVolume"), 5) << "saved only when the menu closes";

  Press(kcP1Down);
  Press(kcStart1);   // SETTINGS AND COUNTERS
  Press(kcP1Right);  // AUTO -> MANUAL
  Press(kcP1Down);
  Press(kcP1Right);  // 30 -> 45 days
  Press(kcP1Down);   // MANUAL SELECTION
  Press(kcP2Down);   // games in use: Bravo Blast
  Press(kcP2Right);  // available games
  Press(kcP2Down);   // Echo Escape
  {
    const fs::path shot = Shot("settings");
    const Rgb inUse = PixelAt(shot, 150, 330);
    const Rgb available = PixelAt(shot, 450, 330);
    EXPECT_EQ(inUse.b, 128) << "games in use grey";
    EXPECT_EQ(available.r, 255) << "available games yellow";
    EXPECT_EQ(available.b, 0);
    const Rgb item = PixelAt(shot, 390, 170);  // MANUAL SELECTION lit
    EXPECT_GT(item.r, 150);
  }
  Press(kcStart2);  // exchange
  const fs::path catalogue = cab.root / "drive_c/lx/PARAMS2.DAT";
  std::map<std::string, std::string> groups;
  for (const auto& row : test::AllRows(catalogue)) groups[row.NAMEFILE] = row.GROUP;
  EXPECT_EQ(groups["bravo"], "GR2");
  EXPECT_EQ(groups["echo"], "GR1");
  Press(kcP1Down);
  PressTimes(5, kcStart1);
  EXPECT_EQ(test::AllRows(catalogue).front().CREDITS, 5) << "five confirms change nothing";
  Press(kcStart1);  // the sixth resets
  Press(kcP1Down);
  Press(kcStart1);  // EXIT of the settings screen

  Press(kcP1Down);
  Press(kcStart1);  // INPUTS TEST
  Press(kcP1Button1);
  Press(kcCoin2, kReportSpecial);
  Shot("input-test");
  {
    // Both start buttons together, as one panel frame reports them.
    platform::SetRoots(platform::RootsFromEnvironment());
    const auto window = platform::FindWindow("TDbgFrm");
    ASSERT_TRUE(window);
    platform::PostMessage(*window, WM_INPUTEVENT, kcStart1, kReportKey);
    platform::PostMessage(*window, WM_INPUTEVENT, kcStart2, kReportKey);
    std::this_thread::sleep_for(300ms);
  }
  Press(kcP1Down);
  Press(kcStart1);  // MONITOR TEST
  Press(kcP1Down);  // ignored by the monitor test
  {
    const fs::path shot = Shot("monitor-test");
    const Rgb yellowBar = PixelAt(shot, 170, 180);
    const Rgb redBar = PixelAt(shot, 410, 180);
    EXPECT_TRUE(yellowBar.r > 240 && yellowBar.g > 240 && yellowBar.b < 16);
    EXPECT_TRUE(redBar.r > 240 && redBar.g < 16 && redBar.b < 16);
  }
  Press(kcStart1);  // back to the menu, still on MONITOR TEST
  Press(kcP1Down);
  Press(kcStart1);  // CLEAR CREDITS
  PressTimes(2, kcP1Down);
  Press(kcStart1);  // EXIT

  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iUpdate") == 2; }, 5)) << cab.Ini();
  EXPECT_EQ(cab.IniValue("iCoinCredits"), 2);
  EXPECT_EQ(cab.IniValue("iVolume"), 4);
  EXPECT_EQ(cab.IniValue("iCredits"), 0);
  EXPECT_EQ(cab.IniValue("iUpdatePer"), 2);
  EXPECT_EQ(cab.IniValue("iUserCounter"), 0);
  EXPECT_EQ(cab.IniValue("iSysCounter"), 20);
  for (const auto& row : test::AllRows(catalogue)) EXPECT_EQ(row.CREDITS, 0) << row.NAMEFILE;
  Shot("menu-after");

  cab.Post(platform::WM_QUIT, 0, 0);
  EXPECT_EQ(cab.ludrix->WaitExit(5), 0);
}

TEST_F(OperatorCabinet, FactoryDefaultsThenExitAreStored) {
  cab.WriteIni(
      "[ZEDOD]\niCoinCredits=5\niVolume=17\niCredits=3\niUpdate=2\niUpdatePer=4\n"
      "DtUpdate=" +
      Today() + "\n");
  ASSERT_TRUE(cab.StartLudrix());
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iUpLevel").has_value(); }, 20));
  std::this_thread::sleep_for(500ms);
  TestButton();
  Press(kcP1Up);
  Press(kcStart1);  // EXIT first: nothing changes but the file is written
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iVolume") == 17; }, 5));
  TestButton();  // the menu reopens on EXIT
  Press(kcP1Up);
  Press(kcStart1);  // FACTORY DEFAULTS
  Shot("factory-defaults");
  Press(kcP1Down);
  Press(kcStart1);
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iVolume") == 5; }, 5)) << cab.Ini();
  EXPECT_EQ(cab.IniValue("iCoinCredits"), 3);
  EXPECT_EQ(cab.IniValue("iUpdate"), 1);
  EXPECT_EQ(cab.IniValue("iUpdatePer"), 1);
  EXPECT_EQ(cab.IniValue("iCredits"), 3);
  cab.Post(platform::WM_QUIT, 0, 0);
  EXPECT_EQ(cab.ludrix->WaitExit(5), 0);
}

}  // namespace
