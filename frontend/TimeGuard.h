#pragma once
// The key-repeat guards compare times of day as fractions of a day. Across midnight the
// difference would be negative for a whole day and the key would stay refused; a negative
// difference therefore means the clock has passed midnight since the last key.

namespace frontend {

inline double DaysSince(double timeOfDay, double lastTimeOfDay) {
  const double since = timeOfDay - lastTimeOfDay;
  return since < 0 ? since + 1.0 : since;
}

}  // namespace frontend
