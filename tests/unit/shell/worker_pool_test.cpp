#include "shell/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/thread_name.hpp"

namespace mirzu::shell {
namespace {

TEST(WorkerPool, RunsTasksAtOnceOffTheCallingThread) {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int peak = 0;
  std::set<std::thread::id> threads;
  // After the state the tasks use, so that it outlives them: the pool joins its workers first.
  WorkerPool pool(3);
  for (int i = 0; i < 3; ++i) {
    pool.submit([&] {
      std::unique_lock lock(mutex);
      threads.insert(std::this_thread::get_id());
      peak = std::max(peak, ++running);
      changed.notify_all();
      // Hold every task until all three run together: one worker alone would never get here.
      changed.wait_for(lock, std::chrono::seconds(10), [&] { return peak == 3; });
      --running;
    });
  }
  // Released before the pool goes: the tasks still need the lock to finish.
  std::unique_lock lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return peak == 3; }));
  EXPECT_EQ(threads.size(), 3u);
  EXPECT_FALSE(threads.count(std::this_thread::get_id()));
  lock.unlock();
}

TEST(WorkerPool, WorkersCarryTheirName) {
  std::string seen;
  {
    WorkerPool pool(1);
    pool.submit([&] { seen = platform::currentThreadName(); });
  }
  EXPECT_EQ(seen, WorkerPool::kThreadName);
}

TEST(WorkerPool, FinishesQueuedWorkBeforeStopping) {
  std::atomic<int> done = 0;
  {
    WorkerPool pool(2);
    for (int i = 0; i < 50; ++i) pool.submit([&] { ++done; });
  }
  EXPECT_EQ(done.load(), 50);
}

TEST(WorkerPool, MoveOnlyTasksAreReleasedOnTheWorker) {
  struct Tracker {
    std::thread::id* releasedOn;
    ~Tracker() {
      if (releasedOn) *releasedOn = std::this_thread::get_id();
    }
  };
  std::thread::id releasedOn;
  {
    WorkerPool pool(1);
    auto tracker = std::make_unique<Tracker>(Tracker{&releasedOn});
    pool.submit([tracker = std::move(tracker)] {});
  }
  EXPECT_NE(releasedOn, std::this_thread::get_id());
  EXPECT_NE(releasedOn, std::thread::id());
}

}  // namespace
}  // namespace mirzu::shell
