// TTask: a callable that is moved in and run, for the writer's threads. Unlike std::function it keeps a callable
// of up to kInlineBytes in itself, so that posting one costs no allocation (every step the writer posts fits);
// a larger one is kept on the heap. It may be moved but not copied, and it can be emptied (= nullptr), which
// lets its captures go at once.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace tarnwell {

class TTask {
 public:
  static constexpr std::size_t kInlineBytes = 48;

  TTask() = default;
  TTask(std::nullptr_t) {}  // NOLINT: an empty task, as with std::function
  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TTask> &&
                                                     std::is_invocable_r_v<void, std::decay_t<F>&>>>
  TTask(F&& f) {  // NOLINT: made from any callable, as std::function is
    using Callable = std::decay_t<F>;
    if constexpr (kFitsInline<Callable>) {
      ::new (static_cast<void*>(storage_)) Callable(std::forward<F>(f));
      ops_ = &kInlineOps<Callable>;
    } else {
      ::new (static_cast<void*>(storage_)) Callable*(new Callable(std::forward<F>(f)));
      ops_ = &kHeapOps<Callable>;
    }
  }
  TTask(TTask&& other) noexcept { Take(other); }
  TTask& operator=(TTask&& other) noexcept {
    if (this != &other) {
      Reset();
      Take(other);
    }
    return *this;
  }
  TTask& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  TTask(const TTask&) = delete;
  TTask& operator=(const TTask&) = delete;
  ~TTask() { Reset(); }

  // Whether a callable of type F is kept in the task itself.
  template <typename F>
  static constexpr bool kFitsInline = sizeof(F) <= kInlineBytes && alignof(F) <= alignof(std::max_align_t) &&
                                      std::is_nothrow_move_constructible_v<F>;

  void operator()() { ops_->run(storage_); }
  explicit operator bool() const { return ops_ != nullptr; }

 private:
  struct Ops {
    void (*run)(void* storage);
    void (*move)(void* from, void* to) noexcept;  // moves into to, and ends what was in from
    void (*end)(void* storage) noexcept;
  };

  template <typename Callable>
  static constexpr Ops kInlineOps = {
      [](void* storage) { (*static_cast<Callable*>(storage))(); },
      [](void* from, void* to) noexcept {
        ::new (to) Callable(std::move(*static_cast<Callable*>(from)));
        static_cast<Callable*>(from)->~Callable();
      },
      [](void* storage) noexcept { static_cast<Callable*>(storage)->~Callable(); },
  };
  template <typename Callable>
  static constexpr Ops kHeapOps = {
      [](void* storage) { (**static_cast<Callable**>(storage))(); },
      [](void* from, void* to) noexcept { ::new (to) Callable*(*static_cast<Callable**>(from)); },
      [](void* storage) noexcept { delete *static_cast<Callable**>(storage); },
  };

  void Take(TTask& other) noexcept {
    if (other.ops_ == nullptr) return;
    other.ops_->move(other.storage_, storage_);
    ops_ = std::exchange(other.ops_, nullptr);
  }
  void Reset() noexcept {
    if (ops_ != nullptr) std::exchange(ops_, nullptr)->end(storage_);
  }

  alignas(std::max_align_t) unsigned char storage_[kInlineBytes];
  const Ops* ops_ = nullptr;
};

}  // namespace tarnwell
