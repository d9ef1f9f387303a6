#include "threads/ordered_worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tarnwell {
namespace {

// Both ways of running: on the worker's thread, and inline within Post.
constexpr bool kInlineModes[] = {false, true};

TEST(TOrderedWorker, RunsEveryTaskInTheOrderPosted) {
  for (const bool inlineOnly : kInlineModes) {
    TOrderedWorker worker(3, inlineOnly);
    std::vector<int> done;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 500; ++i) worker.Post([&done, i] { done.push_back(i); });
      worker.Wait();
      ASSERT_EQ(done.size(), 500u) << inlineOnly;
      for (int i = 0; i < 500; ++i) ASSERT_EQ(done[i], i) << inlineOnly;
      done.clear();
    }
  }
}

// The first task that fails stops the worker: the tasks after it never run and their captures are let go; Wait
// rethrows that error once, and the worker then runs new tasks again.
TEST(TOrderedWorker, NothingRunsAfterTheFirstFailure) {
  for (const bool inlineOnly : kInlineModes) {
    TOrderedWorker worker(2, inlineOnly);
    std::vector<int> done;
    const auto capture = std::make_shared<int>(0);
    for (int i = 0; i < 50; ++i) {
      worker.Post([&done, i, capture] {
        if (i == 10) throw std::runtime_error("first");
        if (i == 20) throw std::runtime_error("second");
        done.push_back(i);
      });
    }
    if (inlineOnly) {
      EXPECT_TRUE(worker.Failed());
    }
    try {
      worker.Wait();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "first");
    }
    EXPECT_EQ(done.size(), 10u) << inlineOnly;
    EXPECT_EQ(capture.use_count(), 1) << "the dropped tasks still hold their captures";
    EXPECT_FALSE(worker.Failed());
    worker.Post([&done] { done.push_back(99); });
    EXPECT_NO_THROW(worker.Wait());
    EXPECT_EQ(done.back(), 99);
  }
}

// An error that the poster meets after its tasks comes out only when none of them failed.
TEST(TOrderedWorker, WaitAndRethrowPutsTheTasksErrorFirst) {
  for (const bool inlineOnly : kInlineModes) {
    const auto pending = std::make_exception_ptr(std::logic_error("pending"));
    TOrderedWorker worker(4, inlineOnly);
    bool ran = false;
    worker.Post([&ran] { ran = true; });
    EXPECT_THROW(worker.WaitAndRethrow(pending), std::logic_error);
    EXPECT_TRUE(ran);
    worker.Post([] { throw std::runtime_error("task"); });
    EXPECT_THROW(worker.WaitAndRethrow(pending), std::runtime_error);
  }
}

// What a task captures is let go outside the worker's lock, whether the task ran or was dropped: a capture whose
// end takes another lock (as a sample's end takes the write-ahead lock) while that lock's holder asks the worker
// something. Under ThreadSanitizer (scripts/tsan.sh) a worker that let a task go under its lock shows here as a
// lock-order inversion.
TEST(TOrderedWorker, TasksGoOutsideTheWorkersLock) {
  struct Capture {
    std::mutex& other;
    ~Capture() { std::lock_guard lock(other); }
  };
  std::mutex other;
  TOrderedWorker worker(8);
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) {
      const auto capture = std::make_shared<Capture>(Capture{other});
      worker.Post([capture, i, round] {
        if (round == 1 && i == 100) throw std::runtime_error("fails");  // the rest of the round is dropped
      });
      std::lock_guard lock(other);
      worker.Failed();
    }
    if (round == 1) {
      EXPECT_THROW(worker.Wait(), std::runtime_error);
    } else {
      worker.Wait();
    }
  }
}

}  // namespace
}  // namespace tarnwell
