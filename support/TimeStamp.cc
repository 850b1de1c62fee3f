/*
 * Records the local time at construction and on each update; get_string formats it into the member
 * buffer as yymmdd_HHMMSS, leaving it empty if it does not fit.
 */
#include "TimeStamp.h"

#include "platform_time.h"

TimeStamp::TimeStamp() { update(); }

void TimeStamp::update() {
  time_value = platform_time64(nullptr);
  platform_localtime64(time_value, &local_time);
}

const char* TimeStamp::get_string() {
  if (std::strftime(text, sizeof text, "%y%m%d_%H%M%S", &local_time) == 0) text[0] = '\0';
  return text;
}

std::ostream& operator<<(std::ostream& out, TimeStamp& stamp) { return out << stamp.get_string(); }
