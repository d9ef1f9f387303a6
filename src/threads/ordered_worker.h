// TOrderedWorker: runs tasks on one background thread, strictly in the order they were posted, so that a caller
// may go on computing while the effects of its earlier steps (files written, lines printed) are carried out.
//
// The effects come out exactly as if each task had run at the moment it was posted: one after another, in
// order, and none after the first task that fails. A task that throws stops the worker: every task posted
// after it is dropped without running (its captures are still destroyed), and Wait rethrows that first error
// (the error is then collected).
// When no thread can be started, or when made inline, the worker runs every task within Post itself.
//
// Threads: one thread posts and waits (the poster); the worker's own thread runs the tasks. Failed, Backlog and
// Collected may be called from any thread. The worker hands tasks over in batches: it takes every task that has
// gathered at once, and runs them outside its lock. No task runs, and no task is let go, with the worker's lock
// held, and the worker takes no other lock while it holds its own: a task may take any lock it likes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

#include "threads/mutex.h"
#include "threads/task.h"

namespace tarnwell {

class TOrderedWorker {
 public:
  // A worker whose queue holds tasks of a weight of at most maxQueued in all (at least 2; each task weighs what
  // Post says, 1 unless told): Post waits for room beyond that. The two threads hand over work in batches of
  // half the queue, so that they wake each other seldom. With inlineOnly true no thread is started.
  explicit TOrderedWorker(std::size_t maxQueued, bool inlineOnly = false);
  // Waits for the queued tasks, dropping any error that was not collected, and ends the thread.
  ~TOrderedWorker();
  TOrderedWorker(const TOrderedWorker&) = delete;
  TOrderedWorker& operator=(const TOrderedWorker&) = delete;

  // Queues task, of the given weight, after every task posted before it; once a task has failed, task is
  // dropped at once. A full queue takes the task once it is no more than half full.
  void Post(TTask task, std::size_t weight = 1) EXCLUDES(mutex_);
  // Waits until every posted task has run or been dropped, and has been let go. Rethrows the error of the first
  // task that failed since the last Wait; afterwards the worker runs new tasks again.
  void Wait() EXCLUDES(mutex_);
  // Waits like Wait, then rethrows the first task error if there was one, and otherwise pending (an error that
  // the caller met after posting its tasks: it comes after their effects, as it would have without the worker).
  [[noreturn]] void WaitAndRethrow(std::exception_ptr pending) EXCLUDES(mutex_);
  // True when a task has failed and Wait has not yet rethrown its error: whatever is posted now is dropped.
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  // The weight of the tasks posted that have not yet run (the worker tells what it ran every few tasks, so this
  // may lag by those); 0 when the tasks run inline.
  std::size_t Backlog() const { return backlog_.load(std::memory_order_relaxed); }
  // How many task errors Wait has rethrown so far.
  std::uint64_t Collected() EXCLUDES(mutex_);

 private:
  struct Entry {
    TTask task;
    std::size_t weight;
  };

  void Loop() EXCLUDES(mutex_);
  // Runs the batch that the worker took, in order. After a task that fails, the rest of the batch and every
  // task in the queue is let go unrun.
  void RunBatch() EXCLUDES(mutex_);
  // Runs task here; false when it failed (its error is then recorded).
  bool RunOne(TTask& task) EXCLUDES(mutex_);
  // The worker has run (or dropped) tasks of weight done: the backlog shrinks, and a poster waiting for room is
  // woken when there is room for a batch.
  void Ran(std::size_t done) EXCLUDES(mutex_);

  const std::size_t maxQueued_;
  const std::size_t batch_;
  // The worker's lock: taken by the poster and the worker's thread, never while either holds another lock,
  // and never held while a task runs or is let go.
  TMutex mutex_;
  TCondition changed_;  // any of the fields below changed in a way that a waiting thread may look for
  std::vector<Entry> queue_ GUARDED_BY(mutex_);  // posted, not yet taken by the worker
  bool busy_ GUARDED_BY(mutex_) = false;            // the worker runs (or lets go) a batch it has taken
  bool workerSleeping_ GUARDED_BY(mutex_) = false;  // the worker waits for a batch of tasks
  int waiters_ GUARDED_BY(mutex_) = 0;              // calls of Wait that wait for the queue to run dry
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::exception_ptr error_ GUARDED_BY(mutex_);  // the first task error not yet rethrown by Wait
  std::uint64_t collected_ GUARDED_BY(mutex_) = 0;
  // error_ is set, for Failed without the lock: written under the lock (release), read anywhere (acquire).
  std::atomic<bool> failed_{false};
  // The weight of the tasks posted and not yet run or dropped: raised by Post (under the lock), lowered by the
  // worker every few tasks (Ran, without the lock). Post waits for room under the lock after it has raised
  // posterWaiting_ and read the backlog; the worker lowers the backlog before it reads posterWaiting_, and wakes
  // the poster under the lock when it sees it set: all sequentially consistent, so that one of the two sees
  // the other's change and no wakeup is lost.
  alignas(64) std::atomic<std::size_t> backlog_{0};
  std::atomic<bool> posterWaiting_{false};
  // The batch the worker took: the worker's own (queue_ and it are swapped under the lock, so that neither
  // allocates once they have grown).
  std::vector<Entry> taken_;
  // Started by the constructor (not joinable when the tasks run inline) and joined by the destructor; in
  // between only looked at, so it needs no lock.
  std::thread thread_;
};

}  // namespace tarnwell
