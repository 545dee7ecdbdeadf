#include "client/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "support/test_support.h"

namespace {

using client::read_ahead;
using test_support::scoped_settings;

TEST(ReadAhead, AnswersAreTakenOncePerStartInStartOrderAndFailuresComeBackAsThrown) {
  scoped_settings bound{[](common::settings& s) { s.max_in_flight.reset(); }};
  read_ahead ahead(4);
  ASSERT_TRUE(ahead.enabled());
  ahead.start("a", [] { return boost::json::value(1); });
  ahead.start("a", [] { return boost::json::value(2); });
  ahead.start("b", []() -> boost::json::value {
    throw common::RequestError("GET /b: status 503", 503, "busy");
  });

  EXPECT_EQ(ahead.take("a"), boost::json::value(1));
  EXPECT_EQ(ahead.take("a"), boost::json::value(2));
  EXPECT_EQ(ahead.take("a"), std::nullopt);  // used up: the caller reads itself
  EXPECT_EQ(ahead.take("never started"), std::nullopt);
  try {
    ahead.take("b");
    ADD_FAILURE() << "the read's failure was not thrown";
  } catch (const common::RequestError& e) {
    EXPECT_STREQ(e.what(), "GET /b: status 503");
    EXPECT_EQ(e.status(), 503);
  }
  EXPECT_EQ(ahead.take("b"), std::nullopt);
}

TEST(ReadAhead, BoundOneStartsNothing) {
  scoped_settings bound{[](common::settings& s) { s.max_in_flight = 1; }};
  EXPECT_EQ(client::max_in_flight(), 1);
  read_ahead ahead(4);
  EXPECT_FALSE(ahead.enabled());
  std::atomic<int> ran{0};
  ahead.start("a", [&ran] { return boost::json::value(++ran); });
  EXPECT_EQ(ahead.take("a"), std::nullopt);
  EXPECT_EQ(ran.load(), 0);
}

TEST(ReadAhead, WithoutABoundSettingTheNormalBoundHolds) {
  scoped_settings bound{[](common::settings& s) { s.max_in_flight.reset(); }};
  EXPECT_EQ(client::max_in_flight(), client::MAX_IN_FLIGHT_PER_SERVICE);
}

// Each read waits until all of them have begun: they can only finish if they run at once. (A
// failure shows as the reads giving up after a minute, never as a pass by chance.) A first read
// leaves its worker idle, so the burst also meets a worker that is woken but has not yet run.
TEST(ReadAhead, ReadsRunAtOnceUpToTheWorkers) {
  scoped_settings bound{[](common::settings& s) { s.max_in_flight.reset(); }};
  constexpr int N = 4;
  std::mutex m;
  std::condition_variable cv;
  int begun = 0;
  read_ahead ahead(N);
  std::atomic<bool> on_worker{false};
  ahead.start("first", [&] {
    on_worker = true;
    return boost::json::value(0);
  });
  while (!on_worker) std::this_thread::yield();  // run by the worker, not by the take below
  ASSERT_EQ(ahead.take("first"), boost::json::value(0));
  for (int i = 0; i < N; ++i) {
    ahead.start("r", [&] {
      std::unique_lock lock(m);
      ++begun;
      cv.notify_all();
      const bool all = cv.wait_for(lock, std::chrono::minutes(1), [&] { return begun == N; });
      return boost::json::value(all);
    });
  }
  for (int i = 0; i < N; ++i) EXPECT_EQ(ahead.take("r"), boost::json::value(true)) << i;
}

TEST(ServiceSlot, NeverMoreInFlightPerServiceThanTheBound) {
  scoped_settings bound{[](common::settings& s) { s.max_in_flight = 2; }};
  std::atomic<int> in_flight{0}, most{0}, other{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 50; ++round) {
        if (i == 0) {
          // Another service's place is its own: it never waits for the busy one.
          client::service_slot place("https://shared.example");
          ++other;
          continue;
        }
        client::service_slot place("https://pd.example");
        const int now = ++in_flight;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        --in_flight;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_LE(most.load(), 2);
  EXPECT_GE(most.load(), 1);
  EXPECT_EQ(other.load(), 50);
}

}  // namespace
