// TTaskPool: runs tasks on a few background threads, in no promised order: tasks that help, whose caller can
// do without them. A thread that runs out of tasks sleeps until wakeAt tasks are waiting, so that the threads
// are seldom woken; a task may wait long, or never run at all when the pool goes first. Tasks must not throw.
// The threads that could be started are the pool's; with none, nothing runs and Threads() says 0.
//
// Threads: any thread may submit tasks. No task runs, and no task is let go, with the pool's lock held, and the
// pool takes no other lock while it holds its own.
#pragma once

#include <cstddef>
#include <deque>
#include <thread>
#include <vector>

#include "threads/mutex.h"
#include "threads/task.h"

namespace tarnwell {

class TTaskPool {
 public:
  TTaskPool(std::size_t threads, std::size_t wakeAt);
  // Lets the running tasks finish and drops the queued ones (their captures go with them).
  ~TTaskPool();
  TTaskPool(const TTaskPool&) = delete;
  TTaskPool& operator=(const TTaskPool&) = delete;

  void Submit(TTask task) EXCLUDES(mutex_);
  std::size_t Threads() const { return threads_.size(); }

 private:
  void Loop() EXCLUDES(mutex_);

  // The pool's lock: never held while a task runs or goes, nor while another lock is taken.
  TMutex mutex_;
  TCondition ready_;  // wakeAt_ tasks wait, or the pool stops
  std::deque<TTask> queue_ GUARDED_BY(mutex_);
  const std::size_t wakeAt_;
  std::size_t sleeping_ GUARDED_BY(mutex_) = 0;  // threads waiting for tasks
  bool stopping_ GUARDED_BY(mutex_) = false;
  // Started by the constructor and joined by the destructor; in between only looked at, so it needs no lock.
  std::vector<std::thread> threads_;
};

}  // namespace tarnwell
