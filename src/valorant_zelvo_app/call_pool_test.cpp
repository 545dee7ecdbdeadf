#include "valorant_zelvo_app/call_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using valorant_zelvo_app::call_pool;

// Tasks that block until released, counting how many run at once.
struct gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int running = 0;
  int most = 0;
  int done = 0;

  std::function<void()> task() {
    return [this] {
      std::unique_lock lock(mutex);
      most = std::max(most, ++running);
      changed.notify_all();
      changed.wait(lock, [this] { return open; });
      --running;
      ++done;
      changed.notify_all();
    };
  }
  bool wait_for(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, condition);
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

TEST(CallPool, RunsAtMostItsWorkersAndRefusesBeyondTheQueue) {
  gate g;
  call_pool pool(3, 4);
  // Three run, four wait; the eighth finds the queue full and is neither run nor taken.
  for (int i = 0; i < 3; ++i) {
    auto t = g.task();
    ASSERT_TRUE(pool.submit(t));
  }
  ASSERT_TRUE(g.wait_for([&] { return g.running == 3; }));
  for (int i = 0; i < 4; ++i) {
    auto t = g.task();
    ASSERT_TRUE(pool.submit(t));
  }
  bool refused_ran = false;
  std::function<void()> refused = [&] { refused_ran = true; };
  EXPECT_FALSE(pool.submit(refused));
  EXPECT_TRUE(static_cast<bool>(refused)) << "a refused task was taken";
  g.release();
  ASSERT_TRUE(g.wait_for([&] { return g.done == 7; }));
  EXPECT_EQ(g.most, 3);
  EXPECT_FALSE(refused_ran);
  // With room again, tasks are taken, in order, and a throwing one does not end its worker.
  std::mutex m;
  std::vector<int> order;
  std::atomic<int> finished{0};
  call_pool one(1, 10);
  for (int i = 0; i < 5; ++i) {
    std::function<void()> t = [&, i] {
      {
        std::lock_guard lock(m);
        order.push_back(i);
      }
      ++finished;
      if (i == 1) throw std::runtime_error("boom");
    };
    ASSERT_TRUE(one.submit(t));
  }
  for (auto end = std::chrono::steady_clock::now() + 10s;
       finished < 5 && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(1ms);
  }
  one.shutdown();
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(CallPool, ShutdownWaitsForTheRunningAndRefusesNewTasks) {
  gate g;
  call_pool pool(1, 10);
  auto first = g.task();
  ASSERT_TRUE(pool.submit(first));
  ASSERT_TRUE(g.wait_for([&] { return g.running == 1; }));
  auto token = std::make_shared<int>(1);
  std::function<void()> queued = [token] {};
  ASSERT_TRUE(pool.submit(queued));
  EXPECT_EQ(token.use_count(), 2);
  // Shutdown waits for the running task; the queued one is dropped or run, and either way its
  // captures are gone once shutdown returns.
  std::thread stopper([&] { pool.shutdown(); });
  g.release();
  stopper.join();
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(g.done, 1);
  std::function<void()> late = [] {};
  EXPECT_FALSE(pool.submit(late));
}

}  // namespace
