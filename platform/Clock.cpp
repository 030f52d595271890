// The real clock reads the steady clock for timers and the local calendar (with the machine's time
// zone) for the stored dates; the virtual clock counts only what it is told to.

#include "platform/Clock.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kMillisPerDay = 86400000.0;

// Days from 1970-01-01 to a civil date (proleptic Gregorian), valid for any year.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 1899-12-30, day 0 of the stored dates, counted from 1970-01-01.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

double Clock::TimeOfDay() const {
  const DateTime t = LocalNow();
  return t - std::floor(t);
}

Millis RealClock::Now() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

DateTime RealClock::LocalNow() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&secs, &local);
  const double day = static_cast<double>(
      DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) - kEpochOffset);
  const double msOfDay =
      ((local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec) * 1000.0 + (ms < 0 ? 0 : ms);
  return day + msOfDay / kMillisPerDay;
}

VirtualClock::VirtualClock(DateTime start) : start_(start) {}

Millis VirtualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

DateTime VirtualClock::LocalNow() const {
  std::lock_guard lock(mutex_);
  return start_ + static_cast<double>(now_ - start_ms_) / kMillisPerDay;
}

void VirtualClock::Advance(Millis ms) {
  if (ms <= 0) return;  // time never runs backwards
  std::lock_guard lock(mutex_);
  now_ += ms;
}

void VirtualClock::SetLocalNow(DateTime t) {
  std::lock_guard lock(mutex_);
  start_ = t;
  start_ms_ = now_;
}

DateTime EncodeDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    throw std::invalid_argument("Invalid date " + std::to_string(year) + "-" +
                                std::to_string(month) + "-" + std::to_string(day));
  }
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

void DecodeDate(DateTime t, int& year, int& month, int& day) {
  // The integer part is the day, also for dates before the epoch (whose fraction is the time).
  CivilFromDays(static_cast<std::int64_t>(std::trunc(t)) + kEpochOffset, year, month, day);
}

}  // namespace platform
