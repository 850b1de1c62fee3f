/*
 * Checks WallTimer and TimeStamp against a clock fixed through the FixedClock fixture with
 * set_platform_clock(seconds, milliseconds). A WallTimer keeps its start, current and stop
 * readings as 32-bit seconds plus microseconds, a lap list that begins at 0, and the elapsed
 * seconds of its last stop. TimeStamp holds the moment of its last update and the text formatted
 * from it. One test reads the real clock instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include "TimeStamp.h"
#include "WallTimer.h"
#include "fixed_clock.h"
#include "platform_time.h"
#include "test_util.h"

namespace {

using WallTimerTest = FixedClock;
using TimeStampTest = FixedClock;

}  // namespace

TEST_F(WallTimerTest, FreshTimerHasOnlyTheStartLap) {
  set_platform_clock(1000, 0);
  std::string out = capture_stdout([] {
    WallTimer timer("t", 0);
    // A fresh timer holds only its start lap, so no index is valid: each request prints an error
    // with the range [1 - 0] and returns 0.
    ASSERT_EQ(timer.lap_times.size(), 1u);
    EXPECT_EQ(timer.lap_times[0], 0.0f);
    EXPECT_EQ(timer.get_lap_time(1), 0.0f);
    EXPECT_EQ(timer.get_lap_time(0), 0.0f);
    EXPECT_EQ(timer.get_lap_time(-3), 0.0f);
    std::ostringstream s;
    s << timer;
    EXPECT_EQ(s.str(), "0");
  });
  EXPECT_EQ(out,
            "WallTimer::get_lap_time(1) error: index out of range [1 - 0]\n"
            "WallTimer::get_lap_time(0) error: index out of range [1 - 0]\n"
            "WallTimer::get_lap_time(-3) error: index out of range [1 - 0]\n");
}

TEST_F(WallTimerTest, LapTimes) {
  set_platform_clock(5000, 0);
  std::string out = capture_stdout([] {
    WallTimer timer("laps", 0);
    set_platform_clock(5000, 250);
    timer.lap();
    set_platform_clock(5000, 750);
    timer.lap();
    // Laps are stored from the start, 0.25 and 0.75, and get_lap_time(i) returns entry i minus
    // entry i - 1: 0.75 - 0.25 = 0.5.
    EXPECT_EQ(timer.get_lap_time(2), 0.5f);
    EXPECT_EQ(timer.get_lap_time(1), 0.25f);
    EXPECT_EQ(timer.get_lap_time(0), 0.0f);
    EXPECT_EQ(timer.get_lap_time(3), 0.0f);
    // A restart begins a new lap list and keeps the last elapsed time.
    timer.stop();
    EXPECT_EQ(timer.elapsed, 0.75f);
    timer.start();
    EXPECT_EQ(timer.lap_times.size(), 1u);
    EXPECT_EQ(timer.elapsed, 0.75f);
  });
  EXPECT_EQ(out,
            "WallTimer::get_lap_time(2), returning 0.5 = 0.75 - 0.25\n"
            "WallTimer::get_lap_time(1), returning 0.25 = 0.25 - 0\n"
            "WallTimer::get_lap_time(0) error: index out of range [1 - 2]\n"
            "WallTimer::get_lap_time(3) error: index out of range [1 - 2]\n");
}

// Readings are whole seconds (low 32 bits) and milliseconds; the differences
// wrap modulo 2^32 and the microseconds may go negative.
TEST_F(WallTimerTest, ElapsedAcrossSecondBoundariesAndWraps) {
  struct Case {
    int64_t sec0;
    int ms0;
    int64_t sec1;
    int ms1;
    int32_t start_sec, stop_sec;
    float elapsed;
  } cases[] = {
      {100, 900, 101, 150, 100, 101, 0.25f},
      {1773486591, 0, 1773486593, 500, 1773486591, 1773486593, 2.5f},
      {INT32_MAX, 500, int64_t(INT32_MAX) + 1, 0, INT32_MAX, INT32_MIN, 0.5f},
      {(int64_t(1) << 32) - 1, 0, int64_t(1) << 32, 250, -1, 0, 1.25f},
      {(int64_t(1) << 33) + 7, 999, (int64_t(1) << 33) + 9, 0, 7, 9, 1.001f},
  };
  // Third case: seconds INT32_MAX and INT32_MAX + 1 store as INT32_MAX and INT32_MIN, whose
  // difference wraps to 1, and 0.5 s less of microseconds gives 0.5. Last case: 9 - 7 = 2 s less
  // 0.999 s gives 1.001.
  for (const Case& c : cases) {
    set_platform_clock(c.sec0, c.ms0);
    WallTimer timer("wrap", 0);
    set_platform_clock(c.sec1, c.ms1);
    timer.stop();
    EXPECT_EQ(timer.start_sec, c.start_sec) << c.sec0;
    EXPECT_EQ(timer.start_usec, c.ms0 * 1000) << c.sec0;
    EXPECT_EQ(timer.stop_sec, c.stop_sec) << c.sec0;
    EXPECT_EQ(timer.stop_usec, c.ms1 * 1000) << c.sec0;
    EXPECT_EQ(timer.elapsed, c.elapsed) << c.sec0;
  }
  set_platform_clock(100, 900);
  WallTimer timer("laps", 0);
  set_platform_clock(101, 150);
  timer.lap();
  // From 100.900 to 101.150 the microseconds drop by 750000 while the seconds rise by 1, so the
  // lap is 1 - 0.75 = 0.25.
  EXPECT_EQ(timer.current_usec - timer.start_usec, -750000);
  EXPECT_EQ(timer.lap_times[1], 0.25f);
}

TEST_F(WallTimerTest, VerboseLinesAndSilentTimer) {
  set_platform_clock(42, 0);
  std::string out = capture_stdout([] {
    WallTimer timer("squared edt", 1);
    set_platform_clock(42, 500);
    timer.stop();
    // The destructor stops once more, at its own moment.
    set_platform_clock(43, 125);
  });
  // The one stopped line shows 1.125, the destructor's reading at 43.125 against 42, so the
  // explicit stop added no line.
  EXPECT_EQ(out, "Timer [squared edt] started\nTimer [squared edt] stopped at 1.125 seconds\n");
  std::string silent = capture_stdout([] {
    WallTimer timer("quiet", 0);
    timer.lap();
    timer.stop();
  });
  EXPECT_EQ(silent, "");
}

TEST_F(WallTimerTest, SystemClockReadsMilliseconds) {
  WallTimer timer("real", 0);
  timer.stop();
  // Readings come in whole milliseconds, so the microseconds are multiples of 1000.
  EXPECT_EQ(timer.start_usec % 1000, 0);
  EXPECT_GE(timer.elapsed, 0.0f);
  int64_t stored = 0;
  int64_t now = platform_time64(&stored);
  // platform_time64 returns the time and stores the same value through its pointer.
  EXPECT_EQ(now, stored);
  EXPECT_GT(now, 1700000000);
}

TEST_F(TimeStampTest, FormatsTheMomentOfTheLastUpdate) {
  set_platform_clock(1773486591, 400);
  TimeStamp stamp;
  EXPECT_EQ(stamp.time_value, 1773486591);
  // The text is set when the stamp is built and is 13 characters long.
  EXPECT_EQ(std::string(stamp.get_string()), "260314_110951");
  EXPECT_EQ(std::strlen(stamp.text), 13u);
  // A copy of the broken-down time: another conversion does not touch it.
  std::tm other{};
  platform_localtime64(0, &other);
  EXPECT_EQ(other.tm_year, 70);
  // A later clock reading changes nothing until update() reads the clock again.
  set_platform_clock(1773486600, 0);
  EXPECT_EQ(std::string(stamp.get_string()), "260314_110951");
  std::ostringstream s;
  s << stamp;
  EXPECT_EQ(s.str(), "260314_110951");
  stamp.update();
  EXPECT_EQ(std::string(stamp.get_string()), "260314_111000");
}

TEST_F(TimeStampTest, MomentWithoutCalendarDate) {
  std::tm local;
  // A moment with no calendar date makes platform_localtime64 return 0 and zero the broken-down
  // time; the stamp then formats those zeroed fields.
  EXPECT_EQ(platform_localtime64(INT64_MAX, &local), 0);
  EXPECT_EQ(local.tm_year, 0);
  EXPECT_EQ(local.tm_hour, 0);
  set_platform_clock(INT64_MAX, 0);
  TimeStamp stamp;
  EXPECT_EQ(std::string(stamp.get_string()), "000100_000000");
}
