/*
 * Declares WallTimer, whose public fields hold the last clock reading, the start and stop readings
 * in seconds and microseconds, the elapsed seconds at the last stop, and the cumulative lap times
 * in seconds since start. Copying is deleted.
 */
#ifndef KESTRUM_SUPPORT_WALLTIMER_H
#define KESTRUM_SUPPORT_WALLTIMER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A named wall-clock stopwatch with millisecond resolution and lap times.
class WallTimer {
 public:
  std::string name;
  int verbose;
  int32_t current_sec = 0;
  int32_t current_usec = 0;
  int32_t start_sec = 0;
  int32_t start_usec = 0;
  int32_t stop_sec = 0;
  int32_t stop_usec = 0;
  float elapsed = 0;
  std::vector<float> lap_times;

  WallTimer(const std::string& name, int verbose);
  ~WallTimer();
  WallTimer(const WallTimer&) = delete;
  WallTimer& operator=(const WallTimer&) = delete;

  void start();
  void update_time();
  void lap();
  void stop();
  float get_lap_time(int index);

 private:
  float seconds_since_start() const;
};

std::ostream& operator<<(std::ostream& out, const WallTimer& timer);

#endif
