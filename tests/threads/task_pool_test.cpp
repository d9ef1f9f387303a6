#include "threads/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace tarnwell {
namespace {

// Every task runs once, on a thread of the pool; with no thread, nothing is kept and nothing runs.
TEST(TTaskPool, EveryTaskRunsOnceOnAThread) {
  for (const std::size_t threads : {0, 1, 3}) {
    std::atomic<int> runs[1000] = {};
    std::atomic<int> done{0};
    {
      TTaskPool pool(threads, 1);
      EXPECT_EQ(pool.Threads(), threads);
      for (auto& run : runs) {
        pool.Submit([&run, &done] {
          ++run;
          ++done;
        });
      }
      for (int waits = 0; threads > 0 && done < 1000 && waits < 10000; ++waits) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    for (auto& run : runs) ASSERT_EQ(run, threads == 0 ? 0 : 1) << threads << " threads";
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

// What a task captures is let go outside the pool's lock, whether a thread of the pool ran it or the pool dropped
// it: a capture whose end takes another lock while that lock's holder submits. Under ThreadSanitizer a pool
// that let a task go under its lock shows here as a lock-order inversion.
TEST(TTaskPool, TasksGoOutsideThePoolsLock) {
  struct Capture {
    std::mutex& other;
    ~Capture() { std::lock_guard lock(other); }
  };
  std::mutex other;
  {
    TTaskPool pool(2, 4);
    for (int i = 0; i < 300; ++i) {
      const auto capture = std::make_shared<Capture>(Capture{other});
      std::lock_guard lock(other);
      pool.Submit([capture] {});
    }
  }
}

}  // namespace
}  // namespace tarnwell
