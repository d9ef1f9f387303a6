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
    TLock lock(mutex_);
    stopping_ = true;
  }
  changed_.NotifyAll();
  if (thread_.joinable()) thread_.join();
}

void TOrderedWorker::RunOne(std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    TLock lock(mutex_);
    if (!error_) error_ = std::current_exception();
  }
}

void TOrderedWorker::Post(std::function<void()> task, std::size_t weight) {
  TLock lock(mutex_);
  if (!thread_.joinable()) {
    const bool failed = static_cast<bool>(error_);
    lock.Unlock();
    if (!failed) RunOne(task);
    return;
  }
  if (queued_ >= maxQueued_ && !error_) {
    // Full: wait until the worker has made room for a batch, so that the two threads take turns seldom.
    posterWaiting_ = true;
    while (queued_ + batch_ > maxQueued_ && !error_) changed_.Wait(mutex_);
    posterWaiting_ = false;
  }
  if (error_) {
    lock.Unlock();
    task = nullptr;  // dropped: its captures go now, outside the lock
    return;
  }
  queue_.emplace_back(std::move(task), weight);
  queued_ += weight;
  // A sleeping worker is woken once a batch has gathered.
  if (workerSleeping_ && queued_ >= batch_) changed_.NotifyAll();
}

void TOrderedWorker::Loop() {
  TLock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      if (stopping_) return;
      workerSleeping_ = true;
      if (waiters_ > 0) changed_.NotifyAll();  // Wait may be waiting for the queue to run dry
      while (queued_ < batch_ && (waiters_ == 0 || queue_.empty()) && !stopping_) changed_.Wait(mutex_);
      workerSleeping_ = false;
      continue;
    }
    std::function<void()> task = std::move(queue_.front().first);
    queued_ -= queue_.front().second;
    queue_.pop_front();
    busy_ = true;
    if (posterWaiting_ && queued_ + batch_ <= maxQueued_) changed_.NotifyAll();
    lock.Unlock();
    RunOne(task);
    task = nullptr;
    lock.Lock();
    busy_ = false;
    if (error_) {
      // Everything after a failed task is dropped; its captures are destroyed outside the lock.
      std::deque<std::pair<std::function<void()>, std::size_t>> dropped;
      dropped.swap(queue_);
      queued_ = 0;
      lock.Unlock();
      dropped.clear();
      lock.Lock();
      changed_.NotifyAll();
    }
  }
}

bool TOrderedWorker::Failed() {
  TLock lock(mutex_);
  return static_cast<bool>(error_);
}

std::size_t TOrderedWorker::Backlog() {
  TLock lock(mutex_);
  return queued_;
}

void TOrderedWorker::Wait() {
  std::exception_ptr error;
  {
    TLock lock(mutex_);
    if (thread_.joinable()) {
      ++waiters_;
      changed_.NotifyAll();
      while (!queue_.empty() || busy_) changed_.Wait(mutex_);
      --waiters_;
    }
    error.swap(error_);
    if (error) ++collected_;
  }
  if (error) std::rethrow_exception(error);
}

std::uint64_t TOrderedWorker::Collected() {
  TLock lock(mutex_);
  return collected_;
}

void TOrderedWorker::WaitAndRethrow(std::exception_ptr pending) {
  Wait();
  std::rethrow_exception(pending);
}

}  // namespace tarnwell
