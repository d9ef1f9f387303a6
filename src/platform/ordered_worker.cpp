#include "platform/ordered_worker.h"

#include <system_error>

namespace tarnwell {

TOrderedWorker::TOrderedWorker(std::size_t maxQueued, bool inlineOnly) : maxQueued_(maxQueued == 0 ? 1 : maxQueued) {
  if (inlineOnly) return;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    // No thread to be had: the tasks run inline, with the same effects in the same order.
  }
}

TOrderedWorker::~TOrderedWorker() {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TOrderedWorker::RunOne(std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    std::unique_lock lock(mutex_);
    if (!error_) error_ = std::current_exception();
  }
}

void TOrderedWorker::Post(std::function<void()> task) {
  if (!thread_.joinable()) {
    if (!error_) RunOne(task);
    return;
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return queue_.size() < maxQueued_ || error_; });
  if (error_) {
    lock.unlock();
    task = nullptr;  // dropped: its captures go now, outside the lock
    return;
  }
  queue_.push_back(std::move(task));
  changed_.notify_all();
}

void TOrderedWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return;  // stopping, and nothing left to do
    std::function<void()> task = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    changed_.notify_all();
    lock.unlock();
    RunOne(task);
    task = nullptr;
    lock.lock();
    busy_ = false;
    if (error_) {
      // Everything after a failed task is dropped; its captures are destroyed outside the lock.
      std::deque<std::function<void()>> dropped;
      dropped.swap(queue_);
      lock.unlock();
      dropped.clear();
      lock.lock();
    }
    changed_.notify_all();
  }
}

bool TOrderedWorker::Failed() {
  std::unique_lock lock(mutex_);
  return static_cast<bool>(error_);
}

void TOrderedWorker::Wait() {
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
    error.swap(error_);
  }
  changed_.notify_all();
  if (error) std::rethrow_exception(error);
}

void TOrderedWorker::WaitAndRethrow(std::exception_ptr pending) {
  Wait();
  std::rethrow_exception(pending);
}

}  // namespace tarnwell
