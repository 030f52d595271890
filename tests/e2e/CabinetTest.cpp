// The real front-end, headless: screenshots of the menu, coins posted through the window
// endpoint for every coin price, the quit message, and a control panel on a pseudo-terminal.

#include <gtest/gtest.h>

#include "frontend/settings/Coins.h"
#include "tests/e2e/Cabinet.h"

namespace {

using e2e::Cabinet;

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::filesystem::path& p) {
  // A PNG starts with one byte and then "PNG"; its IHDR chunk holds the width at bytes 16 to 19
  // and the height at 20 to 23, big-endian.
  const std::string bytes = e2e::ReadFile(p);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    // Each byte is cast to unsigned char before shifting, so bytes above 127 are not
    // sign-extended.
    return (static_cast<unsigned char>(bytes[at]) << 24) |
           (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) |
           static_cast<unsigned char>(bytes[at + 3]);
  };
  return {static_cast<int>(be32(16)), static_cast<int>(be32(20))};
}

TEST(Cabinet, KeepsAFreshScreenshotOfTheMenuAndEndsAtOnceOnQuit) {
  Cabinet cab;
  ASSERT_TRUE(cab.StartLudrix());
  EXPECT_EQ(PngSize(cab.screenshot), std::make_pair(640, 480));
  // The screenshot must be rewritten within 5 s, which shows the front-end keeps refreshing it.
  const auto first = std::filesystem::last_write_time(cab.screenshot);
  EXPECT_TRUE(
      e2e::WaitFor([&] { return std::filesystem::last_write_time(cab.screenshot) != first; }, 5));
  // Posts the quit message; the process must then exit with status 0 within 3 s.
  ASSERT_TRUE(cab.Post(0x12, 0, 0));
  EXPECT_EQ(cab.ludrix->WaitExit(3), 0);
}

TEST(Cabinet, APostedCoinIsBookedOnDiskForEveryCoinPrice) {
  // Each price gets a fresh cabinet, so each run starts from its own CALC.INI.
  for (int price = 1; price <= 5; ++price) {
    Cabinet cab;
    cab.WriteIni("[ZEDOD]\niCoinCredits=" + std::to_string(price) + "\niCredits=2\n");
    ASSERT_TRUE(cab.StartLudrix()) << price;
    // Waits until the front-end has written iUpLevel, so the coin is posted to a front-end that is
    // up and running.
    ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iUpLevel").has_value(); }, 10));
    // The expected values come from frontend::BookCoin applied once to a Settings with the same
    // price and 2 credits; they are then compared key by key.
    frontend::Settings expect;
    expect.iCoinCredits = price;
    expect.iCredits = 2;
    frontend::BookCoin(expect, frontend::DeriveCoinRate(price, 0));
    ASSERT_TRUE(cab.Post(0x590, 6, 0));
    EXPECT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iCredits") == expect.iCredits; }, 5))
        << "price " << price << "\n"
        << cab.Ini();
    EXPECT_EQ(cab.IniValue("iParCredits"), expect.iParCredits) << price;
    EXPECT_EQ(cab.IniValue("iSysCounter"), expect.iSysCounter) << price;
    EXPECT_EQ(cab.IniValue("iUserCounter"), expect.iUserCounter) << price;
    // Quits before the next cabinet is built; the Cabinet destructor kills whatever is left under
    // its root.
    cab.Post(0x12, 0, 0);
    cab.ludrix->WaitExit(3);
  }
}

TEST(Cabinet, AControlPanelOnASerialLineBooksOneCoinPerPressAndCyclesTheTvMode) {
  Cabinet cab;
  cab.WriteIni("[ZEDOD]\niCoinCredits=3\n");
  const auto link = cab.root / "dosdevices/com2";
  e2e::Child panel({e2e::Bin("panel-sim").string(), "--create-pty", link.string(), "--stay"},
                   /*pipeInput=*/true);
  // The front-end is started only after panel-sim has made the pty link at com2; without it, the
  // front-end stops with the com-port message, as the last test shows.
  ASSERT_TRUE(e2e::WaitFor([&] { return std::filesystem::exists(link); }, 5));
  // Empty extras leave out --virtual-panel, so the front-end reads the panel on the serial line.
  ASSERT_TRUE(cab.StartLudrix({}));
  ASSERT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iUpLevel").has_value(); }, 10));
  // A coin held for 30 frames, then released.
  std::string script = "press coin1\nrepeat 29\nwait 100\nrelease coin1\nwait 300\n";
  cab.ludrix->Running();
  panel.Write(script);
  EXPECT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iCredits") == 1; }, 5)) << cab.Ini();
  // A further 700 ms with no change shows that the held coin booked only one credit and one system
  // count.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(cab.IniValue("iCredits"), 1);
  EXPECT_EQ(cab.IniValue("iSysCounter"), 1);
  // Three data bytes: bits 24..31 read as pressed, bit 26 is the TV-mode input.
  panel.Write("frame 02 FF FF FF 03\nwait 200\n");
  // Once the frame has been read, the TV-mode input flips iKhz15 to 1 in CALC.INI.
  EXPECT_TRUE(e2e::WaitFor([&] { return cab.IniValue("iKhz15") == 1; }, 5)) << cab.Ini();
  cab.Post(0x12, 0, 0);
  EXPECT_EQ(cab.ludrix->WaitExit(3), 0);
}

TEST(Cabinet, AMissingSerialPortStopsTheProgramWithItsMessage) {
  Cabinet cab;
  const auto err = cab.dir.path() / "stderr.txt";
  // Started through sh so that stderr goes to a file: $0 is the front-end and $1 the file. No
  // panel-sim has made com2, so the front-end must stop with a non-zero status.
  e2e::Child ludrix({"/bin/sh", "-c", "exec \"$0\" --headless 2>\"$1\"",
                     e2e::Bin("ludrix").string(), err.string()});
  const auto status = ludrix.WaitExit(20);
  ASSERT_TRUE(status.has_value());
  EXPECT_NE(*status, 0);
  EXPECT_NE(e2e::ReadFile(err).find("Unable to open com port: 2"), std::string::npos)
      << e2e::ReadFile(err);
}

}  // namespace
