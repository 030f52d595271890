/*
 * Tests the calendar and clock helpers. Dates are encoded as day serials counted from 1899-12-30,
 * and a serial decodes back to the same date whatever its fraction of a day. Impossible dates are
 * rejected. VirtualClock moves only when advanced, and setting its calendar does not change its
 * monotonic count. RealClock reports the local date and a count that never goes backwards.
 */
#include "platform/Clock.h"

#include <ctime>
#include <stdexcept>

#include <gtest/gtest.h>

namespace platform {
namespace {

struct DateCase {
  int year, month, day;
  double serial;
};

TEST(ClockTest, EncodeAndDecodeDatesOfTheStoredEpoch) {
  const DateCase cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 29, -1},   {1900, 1, 1, 2},     {1900, 3, 1, 61},
      {1999, 1, 1, 36161}, {2000, 2, 29, 36585}, {2026, 1, 1, 46023}, {9999, 12, 31, 2958465},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    EXPECT_EQ(EncodeDate(c.year, c.month, c.day), c.serial);
    int y = 0, m = 0, d = 0;
    // The time of day never changes the date; before the epoch it counts away from zero.
    DecodeDate(c.serial >= 0 ? c.serial + 0.75 : c.serial - 0.75, y, m, d);
    EXPECT_EQ(y, c.year);
    EXPECT_EQ(m, c.month);
    EXPECT_EQ(d, c.day);
  }
}

TEST(ClockTest, EncodeDateRejectsDatesThatDoNotExist) {
  const DateCase bad[] = {{2023, 2, 29, 0}, {1900, 2, 29, 0}, {2024, 13, 1, 0},
                          {2024, 0, 1, 0},  {2024, 4, 31, 0}, {0, 1, 1, 0}};
  for (const auto& c : bad) {
    EXPECT_THROW(EncodeDate(c.year, c.month, c.day), std::invalid_argument)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(ClockTest, VirtualClockMovesOnlyWhenAdvanced) {
  VirtualClock clock;  // 2026-01-01 12:00
  EXPECT_EQ(clock.Now(), 0);
  EXPECT_DOUBLE_EQ(clock.TimeOfDay(), 0.5);
  clock.Advance(6 * 3600 * 1000);  // 18:00
  EXPECT_EQ(clock.Now(), 6 * 3600 * 1000);
  EXPECT_DOUBLE_EQ(clock.TimeOfDay(), 0.75);
  clock.Advance(12 * 3600 * 1000);  // next day 06:00
  // Starting at 46023.5 (12:00), six and then twelve more hours add 0.75, giving 46024.25: the
  // next day at 06:00.
  EXPECT_DOUBLE_EQ(clock.LocalNow(), 46024.25);
  EXPECT_DOUBLE_EQ(clock.TimeOfDay(), 0.25);

  // Setting the calendar leaves the monotonic count alone; later advances count from it.
  const Millis before = clock.Now();
  clock.SetLocalNow(EncodeDate(2030, 6, 1) + 0.5);
  EXPECT_EQ(clock.Now(), before);
  clock.Advance(3 * 3600 * 1000);
  // The calendar restarts at noon (+0.5), and three hours add 3/24 = 0.125 on top of it.
  EXPECT_DOUBLE_EQ(clock.LocalNow(), EncodeDate(2030, 6, 1) + 0.625);
}

TEST(ClockTest, RealClockGivesTheLocalDate) {
  RealClock clock;
  const DateTime now = clock.LocalNow();
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  int y = 0, m = 0, d = 0;
  DecodeDate(now, y, m, d);
  // The two reads may straddle midnight; then the seconds of the day are close to 0.
  if (local.tm_hour != 0 || local.tm_min != 0) {
    EXPECT_EQ(y, local.tm_year + 1900);
    EXPECT_EQ(m, local.tm_mon + 1);
    EXPECT_EQ(d, local.tm_mday);
    const double seconds = ((local.tm_hour * 60.0) + local.tm_min) * 60.0 + local.tm_sec;
    // The clock and std::time are read separately, so a two-second tolerance absorbs the gap
    // between the reads.
    EXPECT_NEAR(clock.TimeOfDay() * 86400.0, seconds, 2.0);
  }
  const Millis a = clock.Now();
  const Millis b = clock.Now();
  EXPECT_LE(a, b);
}

}  // namespace
}  // namespace platform
