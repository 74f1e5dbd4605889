// SPDX-FileCopyrightText: 2026 The Tumblestat developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Two pieces of work at once: both done before it returns, either's
// failure passed on.
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "stats/math/parallel.h"

namespace tumblestat {
namespace {

TEST(BothAtOnce, ReturnsWhenBothAreDoneAndPassesOnAFailure) {
  std::atomic<int> done{0};
  const auto slow = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++done;
  };
  BothAtOnce([&] { ++done; }, slow);
  EXPECT_EQ(done, 2);

  done = 0;
  EXPECT_THROW(BothAtOnce([] {}, [] { throw std::runtime_error("second"); }), std::runtime_error);
  // A failure on this thread still waits for the other to end.
  try {
    BothAtOnce([] { throw std::logic_error("first"); }, slow);
    ADD_FAILURE();
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "first");
  }
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace tumblestat
