#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace tarnwell {
namespace {

TEST(Diagnostics, ProgressLineIsRewrittenInPlaceAndClearedBeforeOtherText) {
  std::string text;
  TConsole errors(&text);
  TDiagnostics diagnostics(errors, true, std::chrono::seconds(0));
  diagnostics.Progress("1 archive, 10 samples");
  diagnostics.Progress("2 archives");  // shorter: covers the rest of the longer line
  diagnostics.Warn("no file matches x");
  diagnostics.ClearProgress();  // nothing on show: nothing printed
  diagnostics.Progress("3 archives");
  diagnostics.Tell("a.awd: Permission denied");
  EXPECT_EQ(test::Portable(text), "\r1 archive, 10 samples"
                  "\r2 archives           "
                  "\r          \r"
                  "tarnwell: warning: no file matches x\n"
                  "\r3 archives"
                  "\r          \r"
                  "tarnwell: a.awd: Permission denied\n");
}

TEST(Diagnostics, ProgressLineAtMostOncePerIntervalAndNeverWhereNotAllowed) {
  std::string text;
  TConsole errors(&text);
  TDiagnostics slow(errors, true, std::chrono::hours(1));
  slow.Progress("1 archive");
  slow.Progress("2 archives");
  slow.ClearProgress();
  EXPECT_EQ(text, "\r1 archive\r         \r");

  text.clear();
  TDiagnostics off(errors, false, std::chrono::seconds(0));
  off.Progress("1 archive");
  off.ClearProgress();
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace tarnwell
