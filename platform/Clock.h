#pragma once
// Time as the system sees it: a monotonic millisecond count for timers and sleeps, the time of
// day as a fraction of a day for the key-repeat guards, and the calendar date and time for the
// game rotation. The real clock reads the machine; the virtual clock only moves when a test (or
// the event loop running on virtual time) advances it, so timers and periods run fast and exact.

#include <chrono>
#include <cstdint>
#include <mutex>

namespace platform {

// Milliseconds since an arbitrary start; only differences matter.
using Millis = std::int64_t;

// A calendar date and time as a day count with a fraction (days since 1899-12-30, the epoch of
// the stored dates), so "today's date at midnight" is its integer part.
using DateTime = double;

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in milliseconds. Any thread.
  virtual Millis Now() const = 0;
  // Local date and time. Any thread.
  virtual DateTime LocalNow() const = 0;
  // Time of day as a fraction of a day, 0 <= t < 1. Any thread.
  double TimeOfDay() const;
};

class RealClock final : public Clock {
 public:
  Millis Now() const override;
  DateTime LocalNow() const override;
};

// Starts at a fixed local date and time (default 2026-01-01 12:00) and moves only by Advance.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(DateTime start = 46023.5);
  Millis Now() const override;
  DateTime LocalNow() const override;
  // Moves time forward by ms (any thread).
  void Advance(Millis ms);
  // Sets the calendar date/time without moving the monotonic count.
  void SetLocalNow(DateTime t);

 private:
  mutable std::mutex mutex_;
  Millis now_ = 0;
  DateTime start_;
  Millis start_ms_ = 0;
};

// Date helpers for the stored dates (days since 1899-12-30 with a fraction). EncodeDate throws
// std::invalid_argument for a date that does not exist (2023-02-29, month 13).
DateTime EncodeDate(int year, int month, int day);
void DecodeDate(DateTime t, int& year, int& month, int& day);

}  // namespace platform
