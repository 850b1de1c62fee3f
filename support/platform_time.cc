/*
 * Implements the clock calls over POSIX clock_gettime and localtime_r. While the clock is fixed,
 * platform_ftime returns the reading given to set_platform_clock, and platform_time64 does too
 * since it goes through platform_ftime; reset_platform_clock returns both to the system clock.
 */
#include "platform_time.h"

#include <cstring>
#include <limits>

namespace {

bool clock_fixed = false;
TimeReading fixed_reading{0, 0};

}  // namespace

void platform_ftime(TimeReading* reading) {
  if (clock_fixed) {
    *reading = fixed_reading;
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  reading->time = static_cast<int64_t>(now.tv_sec);
  // Nanoseconds are truncated to whole milliseconds: 999999999 ns gives 999, which keeps millitm
  // within 0 to 999.
  reading->millitm = static_cast<uint16_t>(now.tv_nsec / 1000000);
}

int64_t platform_time64(int64_t* t) {
  TimeReading reading;
  platform_ftime(&reading);
  if (t) *t = reading.time;
  return reading.time;
}

int platform_localtime64(int64_t t, std::tm* out) {
  std::memset(out, 0, sizeof *out);
  // A t outside the range of time_t cannot be converted to it, so the call returns 0 with *out
  // already zeroed.
  if (t < std::numeric_limits<time_t>::min() || t > std::numeric_limits<time_t>::max()) return 0;
  time_t value = static_cast<time_t>(t);
  std::tm result{};
  // As the runtime's own local-time call does, follow a changed TZ.
  tzset();
  if (!localtime_r(&value, &result)) return 0;
  *out = result;
  return 1;
}

void set_platform_clock(int64_t seconds, int milliseconds) {
  clock_fixed = true;
  fixed_reading.time = seconds;
  fixed_reading.millitm = static_cast<uint16_t>(milliseconds);
}

void reset_platform_clock() { clock_fixed = false; }
