#include <gtest/gtest.h>

#include "messages/message_table.h"

// A failed message table load ends the run with 1 before any test runs.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!tarnwell::LoadMessageTable()) return 1;
  const int result = RUN_ALL_TESTS();
  tarnwell::ReleaseMessageTable();
  return result;
}
