#include "driver/diagnostics.h"

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace tarnwell {
namespace {

// Other text takes the progress line away and puts it back below; cleared, it stays away. Wide characters take
// two columns each.
TEST(Diagnostics, ProgressLineIsRewrittenInPlaceAndKeptBelowOtherText) {
  std::string text;
  TConsole errors(&text);
  {
    TDiagnostics diagnostics(errors, true, std::chrono::seconds(0));
    diagnostics.Progress("1 archive, 10 samples");
    diagnostics.Progress("2 archives");  // shorter: covers the rest of the longer line
    diagnostics.Warn("no file matches x");
    diagnostics.ClearProgress();
    diagnostics.ClearProgress();  // nothing on show: nothing printed
    diagnostics.Tell("a.awd: Permission denied");
    diagnostics.Progress("音效");
  }
  EXPECT_EQ(test::Portable(text), "\r1 archive, 10 samples"
                  "\r2 archives           "
                  "\r          \r"
                  "tarnwell: warning: no file matches x\n"
                  "\r2 archives"
                  "\r          \r"
                  "tarnwell: a.awd: Permission denied\n"
                  "\r音效"
                  "\r    \r");  // the end of the run takes it away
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
