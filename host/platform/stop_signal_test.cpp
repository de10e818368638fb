#include "host/platform/stop_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <csignal>

namespace domelia::platform {
namespace {

TEST(StopSignal, CtrlCWakesTheWaitingThreadAndTheProcessGoesOnToStopItself) {
  catch_stop_signals();
  catch_stop_signals();  // a second call changes nothing
  // A thread of its own, left behind if no signal comes, so that a fault fails the test instead of
  // hanging it.
  auto woken = std::make_shared<std::promise<void>>();
  auto stopped = woken->get_future();
  std::thread([woken] {
    wait_for_stop_signal();
    woken->set_value();
  }).detach();
  ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the wait must last until a signal comes";
  ASSERT_EQ(std::raise(SIGINT), 0);
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "Ctrl-C did not reach the waiting thread";
}

}  // namespace
}  // namespace domelia::platform
