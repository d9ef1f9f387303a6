#include "threads/ordered_worker.h"

#include <system_error>

namespace tarnwell {

TOrderedWorker::TOrderedWorker(std::size_t maxQueued, bool inlineOnly)
    : maxQueued_(maxQueued < 2 ? 2 : maxQueued), batch_(maxQueued_ / 2) {
  if (inlineOnly) return;
  try {
    thread_ = std::thread([this] { Loop(); });
  } catch (const std::system_error&) {
    // No thread to be had: the tasks run inline, with the same effects in the same order.
  }
}

TOrderedWorker::~TOrderedWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TOrderedWorker::RunOne(std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
  }
}

void TOrderedWorker::Post(std::function<void()> task, std::size_t weight) {
  if (!thread_.joinable()) {
    if (!error_) RunOne(task);
    return;
  }
  std::unique_lock lock(mutex_);
  if (queued_ >= maxQueued_ && !error_) {
    // Full: wait until the worker has made room for a batch, so that the two threads take turns seldom.
    posterWaiting_ = true;
    changed_.wait(lock, [&] { return queued_ + batch_ <= maxQueued_ || error_; });
    posterWaiting_ = false;
  }
  if (error_) {
    lock.unlock();
    task = nullptr;  // dropped: its captures go now, outside the lock
    return;
  }
  queue_.emplace_back(std::move(task), weight);
  queued_ += weight;
  // A sleeping worker is woken once a batch has gathered.
  if (workerSleeping_ && queued_ >= batch_) changed_.notify_all();
}

void TOrderedWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) return;
      workerSleeping_ = true;
      if (waiters_ > 0) changed_.notify_all();  // Wait may be waiting for the queue to run dry
      changed_.wait(lock, [&] { return queued_ >= batch_ || (waiters_ > 0 && !queue_.empty()) || stopping_; });
      workerSleeping_ = false;
      continue;
    }
    std::function<void()> task = std::move(queue_.front().first);
    queued_ -= queue_.front().second;
    queue_.pop_front();
    busy_ = true;
    if (posterWaiting_ && queued_ + batch_ <= maxQueued_) changed_.notify_all();
    lock.unlock();
    RunOne(task);
    task = nullptr;
    lock.lock();
    busy_ = false;
    if (error_) {
      // Everything after a failed task is dropped; its captures are destroyed outside the lock.
      std::deque<std::pair<std::function<void()>, std::size_t>> dropped;
      dropped.swap(queue_);
      queued_ = 0;
      lock.unlock();
      dropped.clear();
      lock.lock();
      changed_.notify_all();
    }
  }
}

bool TOrderedWorker::Failed() {
  std::lock_guard lock(mutex_);
  return static_cast<bool>(error_);
}

std::size_t TOrderedWorker::Backlog() {
  std::lock_guard lock(mutex_);
  return queued_;
}

void TOrderedWorker::Wait() {
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    if (thread_.joinable()) {
      ++waiters_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return queue_.empty() && !busy_; });
      --waiters_;
    }
    error.swap(error_);
    if (error) ++collected_;
  }
  if (error) std::rethrow_exception(error);
}

std::uint64_t TOrderedWorker::Collected() {
  std::lock_guard lock(mutex_);
  return collected_;
}

void TOrderedWorker::WaitAndRethrow(std::exception_ptr pending) {
  Wait();
  std::rethrow_exception(pending);
}

}  // namespace tarnwell
