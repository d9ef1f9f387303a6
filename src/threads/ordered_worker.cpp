#include "threads/ordered_worker.h"

#include <system_error>

namespace tarnwell {
namespace {

// The worker tells the poster how much it has run after this many tasks, or after an eighth of a batch of
// weight, whichever comes first, and at the end of each batch.
constexpr std::size_t kReportTasks = 16;

}  // namespace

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

bool TOrderedWorker::RunOne(TTask& task) {
  try {
    task();
    return true;
  } catch (...) {
    TLock lock(mutex_);
    if (!error_) {
      error_ = std::current_exception();
      failed_.store(true, std::memory_order_release);
    }
    return false;
  }
}

void TOrderedWorker::Post(TTask task, std::size_t weight) {
  TLock lock(mutex_);
  if (!thread_.joinable()) {
    const bool failed = static_cast<bool>(error_);
    lock.Unlock();
    if (!failed) RunOne(task);
    return;
  }
  if (backlog_.load() >= maxQueued_ && !error_) {
    // Full: wait until the worker has made room for a batch, so that the two threads take turns seldom.
    posterWaiting_.store(true);
    while (backlog_.load() + batch_ > maxQueued_ && !error_) changed_.Wait(mutex_);
    posterWaiting_.store(false);
  }
  if (error_) {
    lock.Unlock();
    task = nullptr;  // dropped: its captures go now, outside the lock
    return;
  }
  queue_.push_back({std::move(task), weight});
  const std::size_t backlog = backlog_.fetch_add(weight) + weight;
  // A sleeping worker is woken once a batch has gathered.
  if (workerSleeping_ && backlog >= batch_) changed_.NotifyAll();
}

void TOrderedWorker::Loop() {
  for (;;) {
    {
      TLock lock(mutex_);
      busy_ = false;
      while (queue_.empty()) {
        if (waiters_ > 0) changed_.NotifyAll();  // Wait may be waiting for the queue to run dry
        if (stopping_) return;
        workerSleeping_ = true;
        while (backlog_.load() < batch_ && (waiters_ == 0 || queue_.empty()) && !stopping_) changed_.Wait(mutex_);
        workerSleeping_ = false;
      }
      taken_.swap(queue_);
      busy_ = true;
    }
    RunBatch();
  }
}

void TOrderedWorker::RunBatch() {
  std::size_t ran = 0;
  std::size_t tasks = 0;
  bool ok = true;
  for (Entry& entry : taken_) {
    // After a task has failed, the rest of the batch is let go unrun.
    if (ok) ok = RunOne(entry.task);
    entry.task = nullptr;
    ran += entry.weight;
    if (++tasks == kReportTasks || ran >= batch_ / 8) {
      Ran(ran);
      ran = tasks = 0;
    }
  }
  taken_.clear();
  if (!ok) {
    // And so is everything posted after it: taken out under the lock, let go outside it.
    {
      TLock lock(mutex_);
      taken_.swap(queue_);
    }
    for (Entry& entry : taken_) {
      entry.task = nullptr;
      ran += entry.weight;
    }
    taken_.clear();
  }
  Ran(ran);
}

void TOrderedWorker::Ran(std::size_t done) {
  if (done == 0) return;
  const std::size_t backlog = backlog_.fetch_sub(done) - done;
  if (posterWaiting_.load() && backlog + batch_ <= maxQueued_) {
    TLock lock(mutex_);
    changed_.NotifyAll();
  }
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
    if (error) {
      ++collected_;
      failed_.store(false, std::memory_order_release);
    }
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
