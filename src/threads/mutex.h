// The lock of the writer's threads, in a form that Clang's thread-safety analysis checks: a TMutex is a
// capability, TLock holds one for a scope, and TCondition waits on a TMutex that the caller holds. A field that
// threads share says which TMutex guards it (GUARDED_BY), a function which ones it needs held (REQUIRES) or must
// not hold because it takes them itself (EXCLUDES), and clang (-Wthread-safety, an error in our clang builds)
// refuses code that breaks them. On other compilers (g++, MinGW) the annotations are empty and the types are
// plain std::mutex and std::condition_variable.
//
// A waiting loop is written out under the lock, `while (!ready) condition.Wait(mutex);`, rather than as a
// predicate lambda: the analysis sees that the fields the loop reads are read under the lock, which it cannot
// tell of a lambda.
#pragma once

#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define TARNWELL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define TARNWELL_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks of the analysis (TMutex).
#define CAPABILITY(x) TARNWELL_THREAD_ANNOTATION(capability(x))
// On a class: an object that holds a lock from its making to its end (TLock).
#define SCOPED_CAPABILITY TARNWELL_THREAD_ANNOTATION(scoped_lockable)
// On a field: read and written only with the lock held.
#define GUARDED_BY(x) TARNWELL_THREAD_ANNOTATION(guarded_by(x))
// On a pointer field: what it points to is read and written only with the lock held.
#define PT_GUARDED_BY(x) TARNWELL_THREAD_ANNOTATION(pt_guarded_by(x))
// On a lock: taken only while none of the given locks is held / only after them (checked within one class).
#define ACQUIRED_BEFORE(...) TARNWELL_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) TARNWELL_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
// On a function: called with the locks held, and leaves them held.
#define REQUIRES(...) TARNWELL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: takes the locks (and returns holding them) / lets them go.
#define ACQUIRE(...) TARNWELL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TARNWELL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function: takes the locks itself, so it must not be called with them held.
#define EXCLUDES(...) TARNWELL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function whose locking the analysis cannot follow; each use says why.
#define NO_THREAD_SAFETY_ANALYSIS TARNWELL_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace tarnwell {

class TCondition;

class CAPABILITY("mutex") TMutex {
 public:
  void Lock() ACQUIRE() { mutex_.lock(); }
  void Unlock() RELEASE() { mutex_.unlock(); }

 private:
  friend class TCondition;
  std::mutex mutex_;
};

// Holds mutex from its making to its end; Unlock and Lock let it go and take it again within the scope.
class SCOPED_CAPABILITY TLock {
 public:
  explicit TLock(TMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~TLock() RELEASE() {
    if (held_) mutex_.Unlock();
  }
  TLock(const TLock&) = delete;
  TLock& operator=(const TLock&) = delete;

  void Unlock() RELEASE() {
    mutex_.Unlock();
    held_ = false;
  }
  void Lock() ACQUIRE() {
    mutex_.Lock();
    held_ = true;
  }

 private:
  TMutex& mutex_;
  bool held_ = true;
};

// A condition variable over a TMutex: Wait lets the mutex go while it sleeps and holds it again when it returns
// (also without a notification now and then, so the caller waits in a loop over its condition).
class TCondition {
 public:
  void Wait(TMutex& mutex) REQUIRES(mutex) {
    std::unique_lock<std::mutex> lock(mutex.mutex_, std::adopt_lock);
    condition_.wait(lock);
    lock.release();  // the caller still holds the mutex
  }
  void NotifyOne() { condition_.notify_one(); }
  void NotifyAll() { condition_.notify_all(); }

 private:
  std::condition_variable condition_;
};

}  // namespace tarnwell
