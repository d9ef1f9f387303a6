#include "threads/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace tarnwell {
namespace {

// Tasks run on the pool's threads once enough of them wait, or on the caller's thread through RunOne; a task
// runs once, whoever runs it.
TEST(TTaskPool, EveryTaskRunsOnceOnAThreadOrThroughRunOne) {
  for (const std::size_t threads : {0, 1, 3}) {
    TTaskPool pool(threads, 4);
    EXPECT_EQ(pool.Threads(), threads);
    std::atomic<int> runs[1000] = {};
    for (auto& run : runs) pool.Submit([&run] { ++run; });
    // What the threads leave (fewer than wake them, or all when there are none) the caller runs.
    if (threads == 0) {
      EXPECT_FALSE(pool.RunOne()) << "with no thread nothing is kept";
      continue;
    }
    for (int spins = 0; spins < 2000 && pool.RunOne(); ++spins) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (pool.RunOne()) {
    }
    for (auto& run : runs) ASSERT_EQ(run, 1) << threads << " threads";
  }
}

// A pool that goes drops the tasks that no thread took: their captures are let go and they never run.
TEST(TTaskPool, TasksLeftWhenThePoolGoesNeverRun) {
  auto witness = std::make_shared<int>(0);
  std::atomic<int> ran{0};
  {
    TTaskPool pool(1, 1000);
    for (int i = 0; i < 10; ++i) pool.Submit([witness, &ran] { ++ran; });
    EXPECT_EQ(witness.use_count(), 11);
  }
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(witness.use_count(), 1);
}

// What a task captures is let go outside the pool's lock, whether a thread of the pool ran it, RunOne did, or the
// pool dropped it: a capture whose end takes another lock while that lock's holder submits. Under
// ThreadSanitizer a pool that let a task go under its lock shows here as a lock-order inversion.
TEST(TTaskPool, TasksGoOutsideThePoolsLock) {
  struct Capture {
    std::mutex& other;
    ~Capture() { std::lock_guard lock(other); }
  };
  std::mutex other;
  {
    TTaskPool pool(2, 4);
    for (int i = 0; i < 300; ++i) {
      {
        const auto capture = std::make_shared<Capture>(Capture{other});
        std::lock_guard lock(other);
        pool.Submit([capture] {});
      }
      if (i % 3 == 0) pool.RunOne();
    }
  }
}

}  // namespace
}  // namespace tarnwell
