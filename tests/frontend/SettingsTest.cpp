// Coin booking, coin rates, volumes and the CALC.INI round trip.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "frontend/settings/Coins.h"
#include "frontend/settings/SettingsStore.h"
#include "tests/common/TempDir.h"

namespace frontend {
namespace {

// One row of the booking table: the coin-rate setting, how many coins are fed, the credit total
// read after each coin, and the value both counters must hold at the end.
struct CoinCase {
  int iCoinCredits;
  int coins;
  std::vector<int> creditsAfterEachCoin;
  int sysCounterAfter;
};

// Each case starts from a fresh Settings, so every rate is checked from the same starting
// accumulator. As traced from the rows, at setting 1 the credit total rises on coins 1, 4 and 7.
// At setting 4 it rises by 2 on each coin.
TEST(CoinBooking, CreditsPerCoinForEveryRateFromAFreshInstallation) {
  const CoinCase cases[] = {
      {1, 7, {1, 1, 1, 2, 2, 2, 3}, 3},  // 3 coins a credit, first coin pays at once
      {2, 4, {1, 1, 2, 2}, 2},           // credits after coins 1 and 3
      {3, 3, {1, 2, 3}, 3},              // 1 coin, 1 credit
      {4, 3, {2, 4, 6}, 3},              // 1 coin, 2 credits, counters +1 a coin
      {5, 3, {3, 6, 9}, 0},              // 1 coin, 3 credits, counters unchanged
  };
  for (const CoinCase& c : cases) {
    Settings s;  // fresh: accumulator 1
    s.iCoinCredits = c.iCoinCredits;
    // The rate is derived once per case and then reused for every BookCoin call. The previous rate
    // passed in is 0.
    const int rate = DeriveCoinRate(s.iCoinCredits, 0);
    std::vector<int> credits;
    for (int i = 0; i < c.coins; ++i) {
      BookCoin(s, rate);
      credits.push_back(s.iCredits);
    }
    // The setting is streamed into each failure message so that a failing row can be told apart
    // from the others.
    EXPECT_EQ(credits, c.creditsAfterEachCoin) << "iCoinCredits " << c.iCoinCredits;
    EXPECT_EQ(s.iSysCounter, c.sysCounterAfter) << "iCoinCredits " << c.iCoinCredits;
    // Both counters are held to the same expected value. In the table this is the coin count for
    // settings 1 to 4 and 0 for setting 5.
    EXPECT_EQ(s.iUserCounter, c.sysCounterAfter) << "iCoinCredits " << c.iCoinCredits;
  }
}

// From these expectations, settings 0 and 6 return the previous rate unchanged (0 and -1).
// Settings 1 and 5 map to -2 and 3 whatever the previous rate was.
TEST(CoinBooking, RateOutOfRangeKeepsThePreviousRate) {
  EXPECT_EQ(DeriveCoinRate(0, 0), 0);
  EXPECT_EQ(DeriveCoinRate(6, -1), -1);
  EXPECT_EQ(DeriveCoinRate(1, 3), -2);
  EXPECT_EQ(DeriveCoinRate(5, 0), 3);
}

// Pins the two volume curves at chosen points. Setting 10 gives beep 30 and wave 80. The wave
// value reaches 255 at setting 19 and stays there, while the beep value only reaches 100 at
// setting 20.
TEST(Volume, BeepAndWaveValuesOverTheWholeRange) {
  struct Row {
    int iVolume, beep, wave;
  };
  const Row rows[] = {{0, 0, 0},     {1, 1, 1},     {5, 10, 20},   {10, 30, 80},  {15, 60, 165},
                      {16, 80, 192}, {18, 90, 234}, {19, 95, 255}, {20, 100, 255}};
  for (const Row& r : rows) {
    EXPECT_EQ(BeepVolume(r.iVolume), r.beep) << r.iVolume;
    EXPECT_EQ(WaveValue(r.iVolume), r.wave) << r.iVolume;
  }
}

// Values below 10 are zero-padded to two digits. Wider values are shown in full rather than cut.
TEST(CreditDisplay, AtLeastTwoDigits) {
  EXPECT_EQ(FormatCredits(0), "00");
  EXPECT_EQ(FormatCredits(7), "07");
  EXPECT_EQ(FormatCredits(123), "123");
}

// Each test gets its own temporary folder. dir_ is declared before ini_, so it is already
// constructed when ini_'s initializer calls dir_.path(). The CATALOGUE file itself does not exist
// until Write is called.
class SettingsFile : public ::testing::Test {
 protected:
  test::TempDir dir_;
  std::filesystem::path ini_ = dir_.path() / "CALC.INI";
  // Opening the ofstream without flags truncates the file, so Write replaces any previous content.
  void Write(const std::string& text) { std::ofstream(ini_) << text; }
  std::string Read() {
    std::ifstream in(ini_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

// The non-default values 99 and 1 are set first, so the test proves that Load overwrites them with
// defaults when no file exists, rather than leaving them as they were.
TEST_F(SettingsFile, MissingFileGivesEveryDefault) {
  Settings s;
  s.iCredits = 99;
  s.iVolume = 1;
  SettingsStore(ini_).Load(s);
  EXPECT_EQ(s.iCredits, 0);
  EXPECT_EQ(s.iCoinCredits, 1);
  EXPECT_EQ(s.iParCredits, 1);
  EXPECT_EQ(s.iVolume, 5);
  EXPECT_EQ(s.iUpdate, 1);
  EXPECT_EQ(s.iUpdatePer, 1);
  EXPECT_EQ(s.iUpLevel, 1);
  EXPECT_DOUBLE_EQ(s.DtUpdate, platform::EncodeDate(1999, 1, 1));
}

// The section and key are written in a case that differs from what Save writes, yet ICREDITS is
// still read. The non-numeric volume and the impossible date 31/02 each fall back to their own
// default without disturbing the valid keys.
TEST_F(SettingsFile, CorruptKeysTakeTheirDefaultsOthersAreRead) {
  Write("[zedod]\nICREDITS=7\niVolume=loud\nDtUpdate=31/02/2020\niUpLevel=4\n");
  Settings s;
  SettingsStore(ini_).Load(s);
  EXPECT_EQ(s.iCredits, 7);
  EXPECT_EQ(s.iVolume, 5);
  EXPECT_EQ(s.iUpLevel, 4);
  EXPECT_DOUBLE_EQ(s.DtUpdate, platform::EncodeDate(1999, 1, 1));
}

// The [Other] section written beforehand must survive Save.
TEST_F(SettingsFile, SaveWritesEveryKeyInOrderAndKeepsOtherContent) {
  Write("[Other]\nkeep=1\n");
  Settings s;
  s.iCredits = 3;
  s.iSysCounter = 12;
  // The 0.75 adds a time of day to the date. Only dd/mm/yyyy is written, so Load gives back the
  // bare date.
  s.DtUpdate = platform::EncodeDate(2026, 12, 15) + 0.75;
  SettingsStore store(ini_);
  store.Save(s);
  const std::string text = Read();
  EXPECT_NE(text.find("keep=1"), std::string::npos);
  const char* order[] = {"iSysCounter=12",      "iUserCounter=0", "iCredits=3",
                         "iCoinCredits=1",      "iParCredits=1",  "iKhz15=0",
                         "iVolume=5",           "iUpdate=1",      "iUpdatePer=1",
                         "DtUpdate=15/12/2026", "iUpLevel=1"};
  // Each search starts at the previous match, so a key found out of order fails the assertion.
  size_t at = 0;
  for (const char* key : order) {
    const size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
    at = found;
  }
  Settings back;
  store.Load(back);
  EXPECT_EQ(back.iSysCounter, 12);
  EXPECT_EQ(back.iCredits, 3);
  EXPECT_DOUBLE_EQ(back.DtUpdate, platform::EncodeDate(2026, 12, 15));  // the date only
}

// The parent folder does not exist, so the write fails. The message must carry the full path
// exactly as given.
TEST_F(SettingsFile, UnwritableFileRaisesTheWriteError) {
  const auto missing = dir_.path() / "no-such-folder" / "CALC.INI";
  SettingsStore store(missing);
  try {
    store.Save(Settings{});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + missing.string());
  }
}

}  // namespace
}  // namespace frontend
