/*
 * Pins TZ to UTC in SetUp; TearDown restores the saved TZ, or unsets it if there was none, and
 * resets the platform clock.
 */
#include "fixed_clock.h"

#include <cstdlib>
#include <ctime>

#include "platform_time.h"

void FixedClock::SetUp() {
  const char* tz = std::getenv("TZ");
  if (tz) saved_tz_ = tz;
  setenv("TZ", "UTC", 1);
  tzset();
}

void FixedClock::TearDown() {
  reset_platform_clock();
  if (saved_tz_) {
    setenv("TZ", saved_tz_->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
