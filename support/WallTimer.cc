/*
 * Implements WallTimer. Every reading goes through update_time into current_sec and current_usec;
 * start, lap and stop copy that reading or turn it into seconds since start. lap_times holds
 * cumulative seconds and always begins with the 0 that start puts there, so lap i is the
 * difference of entries i and i-1. The constructor starts the timer and the destructor stops it,
 * announcing both when verbose is non-zero.
 */
#include "WallTimer.h"

#include <iostream>

#include "platform_time.h"

WallTimer::WallTimer(const std::string& name, int verbose) : name(name), verbose(verbose) {
  if (verbose) std::cout << "Timer [" << name << "] started" << std::endl;
  start();
}

WallTimer::~WallTimer() {
  stop();
  if (verbose) {
    std::cout << "Timer [" << name << "] stopped at " << elapsed << " seconds" << std::endl;
  }
}

void WallTimer::update_time() {
  TimeReading reading;
  platform_ftime(&reading);
  // The seconds keep only the low 32 bits of the count; the differences below
  // are taken modulo 2^32, so a wrap between two readings does no harm.
  current_sec = static_cast<int32_t>(static_cast<uint32_t>(reading.time));
  // The platform gives milliseconds, so microseconds come in steps of 1000: millitm 250 becomes
  // 250000.
  current_usec = static_cast<int32_t>(reading.millitm) * 1000;
}

void WallTimer::start() {
  update_time();
  start_sec = current_sec;
  start_usec = current_usec;
  // Starting again throws away the laps of any earlier run.
  lap_times.clear();
  lap_times.push_back(0);
}

float WallTimer::seconds_since_start() const {
  auto difference = [](int32_t later, int32_t earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
  };
  // The microseconds may differ by a negative amount across a second boundary.
  double usec = difference(current_usec, start_usec);
  double sec = difference(current_sec, start_sec);
  // The two parts may have opposite signs. A start at 10 s 900000 us and a reading at 11 s 100000
  // us give -0.9 + 1 = 0.1 s.
  return static_cast<float>(usec / 1000000.0 + sec);
}

void WallTimer::lap() {
  update_time();
  lap_times.push_back(seconds_since_start());
}

void WallTimer::stop() {
  update_time();
  stop_sec = current_sec;
  stop_usec = current_usec;
  // elapsed is what operator<< and the verbose destructor print.
  elapsed = seconds_since_start();
}

// Valid indices run from 1 to size - 1, since entry 0 is the start. With no laps taken the size is
// 1, so every index is refused, the message shows "[1 - 0]" and 0 is returned.
float WallTimer::get_lap_time(int index) {
  if (index >= 1 && static_cast<size_t>(index) < lap_times.size()) {
    float now = lap_times[index];
    float before = lap_times[index - 1];
    float difference = now - before;
    std::cout << "WallTimer::get_lap_time(" << index << "), returning " << difference << " = "
              << now << " - " << before << std::endl;
    return difference;
  }
  std::cout << "WallTimer::get_lap_time(" << index << ") error: index out of range [1 - "
            << static_cast<uint64_t>(lap_times.size() - 1) << "]" << std::endl;
  return 0;
}

std::ostream& operator<<(std::ostream& out, const WallTimer& timer) { return out << timer.elapsed; }
