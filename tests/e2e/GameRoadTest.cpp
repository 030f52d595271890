// The road of a game on the real programs: the front-end headless, lx-sim as the emulator and
// panel-sim as the control panel on a pseudo-terminal. A coin, a start, the loading, the start
// screen recognised, the prompt over the game, player 1's start and its credit, the leave bit,
// the end report and the menu taking coins again; and the same menu coming back when the
// emulator dies in the middle of a game.

#include <gtest/gtest.h>

#include "platform/CatalogTable.h"
#include "tests/e2e/Cabinet.h"

namespace {

using e2e::Cabinet;

class GameRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto lx = cab.root / "drive_c/lx";
    std::filesystem::copy_file(e2e::Bin("lx-sim"), lx / "lx.exe");
    ASSERT_EQ(e2e::Run({e2e::Bin("lx-sim").string(), "--make-recognition", lx.string(), "alpha",
                        "bravo", "charlie"}),
              0);
    log = cab.dir.path() / "lx-sim.log";
    ::setenv("LX_SIM_LOG", log.c_str(), 1);
    ::setenv("LX_SIM_LOAD_MS", "1500", 1);
    ::setenv("LX_SIM_HEADLESS", "1", 1);
    cab.WriteIni("[ZEDOD]\niCoinCredits=3\nDtUpdate=" + Cabinet::Today() + "\n");
    const auto link = cab.root / "dosdevices/com2";
    panel = std::make_unique<e2e::Child>(
        std::vector<std::string>{e2e::Bin("panel-sim").string(), "--create-pty", link.string(),
                                 "--stay"},
        true);
    ASSERT_TRUE(e2e::WaitFor([&] { return std::filesystem::exists(link); }, 5));
    ASSERT_TRUE(cab.StartLudrix({}));
    ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iUpLevel").has_value(); }, 10));
    // The screen watch takes up its work 5 s after start-up.
    std::this_thread::sleep_for(std::chrono::seconds(6));
  }
  void TearDown() override {
    ::unsetenv("LX_SIM_LOG");
    if (cab.ludrix && cab.ludrix->Running()) cab.Post(0x12, 0, 0);
  }
  void Press(const std::string& input) {
    panel->Write("press " + input + "\nwait 120\nrelease " + input + "\nwait 120\n");
  }
  bool LogHas(const std::string& text, double seconds, size_t times = 1) {
    return e2e::WaitFor(
        [&] {
          const std::string t = e2e::ReadFile(log);
          size_t n = 0;
          for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
          return n >= times;
        },
        seconds);
  }
  int PlayCount(const std::string& nameFile) {
    platform::CatalogTable t(cab.root / "drive_c/lx/PARAMS2.DAT");
    t.Open();
    for (t.First(); !t.Eof(); t.Next())
      if (t.NAMEFILE() == nameFile) return t.CREDITS();
    return -1;
  }
  Cabinet cab;
  std::filesystem::path log;
  std::unique_ptr<e2e::Child> panel;
};

TEST_F(GameRoad, CoinStartPromptCreditLeaveAndTheMenuBack) {
  Press("coin1");
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iCredits") == 1; }, 5)) << cab.Ini();
  // bravo (9 plays) heads the top-ten page.
  Press("start1");
  ASSERT_TRUE(LogHas("READY bravo", 10)) << e2e::ReadFile(log);
  ASSERT_TRUE(LogHas("Press P1 to Start", 15)) << e2e::ReadFile(log);
  EXPECT_EQ(cab.IniValue("iCredits"), 1);                        // not taken at launch
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // panel forwarding begins
  Press("start1");
  ASSERT_TRUE(LogHas("START player=1", 10)) << e2e::ReadFile(log);
  EXPECT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iCredits") == 0; }, 5)) << cab.Ini();
  EXPECT_TRUE(e2e::WaitFor([&] { return PlayCount("bravo") == 10; }, 5));
  // The test button twice: the front-end asks the emulator to leave.
  Press("test");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  Press("test");
  ASSERT_TRUE(LogHas("KEY 00800000", 10)) << e2e::ReadFile(log);
  ASSERT_TRUE(LogHas("END", 10)) << e2e::ReadFile(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Press("coin1");
  EXPECT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iCredits") == 1; }, 5)) << cab.Ini();
  // And the menu starts a game again.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  Press("start1");
  EXPECT_TRUE(LogHas("READY bravo", 10, 2)) << e2e::ReadFile(log);
}

TEST_F(GameRoad, AnEmulatorKilledInTheMiddleOfAGameBringsTheMenuBack) {
  Press("coin1");
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iCredits") == 1; }, 5));
  Press("start1");
  ASSERT_TRUE(LogHas("Press P1 to Start", 15)) << e2e::ReadFile(log);
  ASSERT_EQ(Cabinet::KillProgramsUnder(cab.root), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // Back on the menu: the credit is still there and a start launches again.
  EXPECT_EQ(cab.IniValue("iCredits"), 1);
  Press("start1");
  EXPECT_TRUE(LogHas("READY bravo", 10, 2)) << e2e::ReadFile(log);
}

}  // namespace
