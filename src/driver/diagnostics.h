// Words for the user on standard error: warnings, the details of errors, and in quiet mode on a terminal one
// progress line that is rewritten in place. Every message is flushed at once; a progress line on show is
// cleared before anything else is printed, on either stream.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace tarnwell {

class TDiagnostics {
 public:
  // progress: whether a progress line may be shown at all (standard error is an interactive terminal);
  // interval: how long a progress line stays up at least before the next replaces it.
  TDiagnostics(TConsole& errors, bool progress,
               std::chrono::steady_clock::duration interval = std::chrono::milliseconds(100));

  // "tarnwell: warning: <text>"
  void Warn(std::string_view text);
  // "tarnwell: <text>"
  void Tell(std::string_view text);
  // text as it stands, each "\n" the system's line end.
  void Print(std::string_view text);

  // Shows text as the progress line, unless the last one went up less than the interval ago.
  void Progress(std::string_view text);
  // Takes the progress line away, so that the next text starts on an empty line.
  void ClearProgress();

 private:
  TConsole& errors_;
  const bool progress_;
  const std::chrono::steady_clock::duration interval_;
  std::size_t shown_ = 0;  // the length of the progress line on show; 0 when none is
  std::chrono::steady_clock::time_point lastShown_{};
};

// Prints text line by line, each "\n" becoming the system's line end (CR LF on Windows).
void PrintLines(TConsole& console, std::string_view text);

}  // namespace tarnwell
