#include "threads/task.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tarnwell {
namespace {

// A task runs what it was made from, moves with it, and lets its captures go exactly once: when it is emptied,
// made anew, or goes. Small callables are kept in the task, larger ones on the heap; both behave alike.
TEST(TTask, RunsMovesAndLetsItsCapturesGoOnce) {
  const auto witness = std::make_shared<int>(0);
  const auto small = [witness] { ++*witness; };
  const auto large = [witness, padding = std::array<char, 200>{}] { *witness += 1 + padding[0]; };
  static_assert(TTask::kFitsInline<decltype(small)>);
  static_assert(!TTask::kFitsInline<decltype(large)>);
  const long held = witness.use_count();  // by witness, small and large
  const auto check = [&](TTask made, const char* what) {
    EXPECT_EQ(witness.use_count(), held + 1) << what;
    TTask moved(std::move(made));
    EXPECT_FALSE(made) << what;
    moved();
    EXPECT_EQ(*witness, 1) << what;
    TTask assigned;
    assigned = std::move(moved);
    assigned();
    EXPECT_EQ(*witness, 2) << what;
    EXPECT_EQ(witness.use_count(), held + 1) << what;
    assigned = nullptr;
    EXPECT_EQ(witness.use_count(), held) << what << ": emptied";
    *witness = 0;
  };
  check(small, "kept in the task");
  check(large, "kept on the heap");
  {
    TTask replaced(small);
    replaced = TTask(large);
    EXPECT_EQ(witness.use_count(), held + 1) << "the first callable went when the task was made anew";
  }
  EXPECT_EQ(witness.use_count(), held);
}

}  // namespace
}  // namespace tarnwell
