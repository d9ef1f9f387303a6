/*
 * Worker threads share one locked queue; idle ones sleep until wakeAt_ tasks are queued, and the
 * destructor stops them and discards what remains.
 */
#include "threads/task_pool.h"

#include <system_error>

namespace tarnwell {

TTaskPool::TTaskPool(std::size_t threads, std::size_t wakeAt) : wakeAt_(wakeAt < 1 ? 1 : wakeAt) {
  try {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked for: the pool works with those it has.
  }
}

TTaskPool::~TTaskPool() {
  std::deque<TTask> dropped;
  {
    TLock lock(mutex_);
    stopping_ = true;
    // Queued tasks move to a local, so they are destroyed after the lock is released.
    dropped.swap(queue_);
  }
  ready_.NotifyAll();
  for (std::thread& thread : threads_) thread.join();
}

void TTaskPool::Submit(TTask task) {
  // With no threads the task is simply destroyed, since nothing would run it.
  if (threads_.empty()) return;
  bool wake = false;
  {
    TLock lock(mutex_);
    queue_.push_back(std::move(task));
    wake = sleeping_ > 0 && queue_.size() >= wakeAt_;
  }
  if (wake) ready_.NotifyOne();
}

void TTaskPool::Loop() {
  for (;;) {
    TTask task;
    {
      TLock lock(mutex_);
      if (queue_.empty()) {
        ++sleeping_;
        while (!stopping_ && queue_.size() < wakeAt_) ready_.Wait(mutex_);
        --sleeping_;
      }
      // Stopping wins over queued tasks: a woken thread returns without running any.
      if (stopping_) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace tarnwell
