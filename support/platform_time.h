#ifndef KESTRUM_SUPPORT_PLATFORM_TIME_H
#define KESTRUM_SUPPORT_PLATFORM_TIME_H

#include <cstdint>
#include <ctime>

// The clock and calendar calls the timers are written against, on top of
// POSIX: a wall-clock reading in whole seconds and milliseconds, the current
// time in seconds, and the local broken-down time of a moment.

struct TimeReading {
  int64_t time;      // whole seconds since the epoch
  uint16_t millitm;  // milliseconds within the second, 0 to 999
};

void platform_ftime(TimeReading* reading);

// The current time in seconds since the epoch; also stored in *t when given.
int64_t platform_time64(int64_t* t);

// Fills *out with the local time of t, a copy the caller owns. Returns 0 and
// leaves *out zeroed when t has no calendar date here.
int platform_localtime64(int64_t t, std::tm* out);

// Tests fix the clock that both readings return; reset_platform_clock goes
// back to the system clock.
void set_platform_clock(int64_t seconds, int milliseconds);
void reset_platform_clock();

#endif
