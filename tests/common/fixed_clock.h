#ifndef KESTRUM_TESTS_FIXED_CLOCK_H
#define KESTRUM_TESTS_FIXED_CLOCK_H

#include <gtest/gtest.h>

#include <optional>
#include <string>

// A test whose local time zone is UTC and whose clock, once set with
// set_platform_clock, stands still; both go back at the end.
class FixedClock : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  std::optional<std::string> saved_tz_;
};

#endif
