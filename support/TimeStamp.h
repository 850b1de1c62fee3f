#ifndef KESTRUM_SUPPORT_TIMESTAMP_H
#define KESTRUM_SUPPORT_TIMESTAMP_H

#include <cstdint>
#include <ctime>
#include <ostream>

// One moment of local time, formatted as "%y%m%d_%H%M%S".
class TimeStamp {
 public:
  int64_t time_value = 0;
  std::tm local_time{};
  char text[128] = {};

  TimeStamp();
  ~TimeStamp() {}
  TimeStamp(const TimeStamp&) = delete;
  TimeStamp& operator=(const TimeStamp&) = delete;

  void update();
  // Formats the moment of the last update without a new reading; the text
  // lives until the next formatting.
  const char* get_string();
};

std::ostream& operator<<(std::ostream& out, TimeStamp& stamp);

#endif
