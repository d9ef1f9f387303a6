// TTaskPool: runs tasks on a few background threads, in no promised order: tasks that help, whose caller can
// do without them. A thread that runs out of tasks sleeps until wakeAt tasks are waiting, so that the threads
// are seldom woken; a task may wait long, or never run at all when the pool goes first. Tasks must not throw.
// The threads that could be started are the pool's; with none, nothing runs and Threads() says 0.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarnwell {

class TTaskPool {
 public:
  TTaskPool(std::size_t threads, std::size_t wakeAt);
  // Lets the running tasks finish and drops the queued ones (their captures go with them).
  ~TTaskPool();
  TTaskPool(const TTaskPool&) = delete;
  TTaskPool& operator=(const TTaskPool&) = delete;

  void Submit(std::function<void()> task);
  // Runs the task that has waited longest here, on the calling thread; false when none waits.
  bool RunOne();
  std::size_t Threads() const { return threads_.size(); }

 private:
  void Loop();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  const std::size_t wakeAt_;
  std::size_t sleeping_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tarnwell
