// Words for the user on standard error: warnings, the details of errors, and on a terminal one progress line
// that is rewritten in place. Every message is flushed at once; a progress line on show is taken away before
// anything else is printed on standard error and put back after, and the console of standard output may share
// the terminal with it (TConsole::ShareTerminal).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace tarnwell {

class TDiagnostics : public TStatusLine {
 public:
  // progress: whether a progress line may be shown at all (standard error is an interactive terminal);
  // interval: how long a progress line stays up at least before the next replaces it.
  TDiagnostics(TConsole& errors, bool progress,
               std::chrono::steady_clock::duration interval = std::chrono::milliseconds(100));
  // Takes the progress line away.
  ~TDiagnostics() override;

  // "tarnwell: warning: <text>"
  void Warn(std::string_view text);
  // "tarnwell: <text>"
  void Tell(std::string_view text);
  // text as it stands, each "\n" the system's line end.
  void Print(std::string_view text);

  // True when a new progress line may go up now: progress lines are shown, and the last one went up at least the
  // interval ago (or none has).
  bool ProgressDue() const;
  // How many columns a progress line may take: the terminal's width (80 when it does not tell) less 3, which
  // keep the last column free (a line that fills it wraps on some consoles) and leave room for the "^C" that the
  // terminal echoes when Ctrl-C is pressed.
  std::size_t ProgressColumns() const;
  // Shows text as the progress line, in place of the one before, unless the last one went up less than the
  // interval ago. Ctrl-C then clears it before the program ends.
  void Progress(std::string_view text);
  // Takes the progress line away for good, so that the next text starts on an empty line.
  void ClearProgress();

  // The progress line taken away while standard output writes to the same terminal, and put back after.
  void Hide() override;
  void Show() override;

 private:
  // Blanks the line on show; nothing is shown afterwards.
  void Erase();
  // Draws text_ (which the interval allowed).
  void Draw();

  TConsole& errors_;
  const bool progress_;
  const std::chrono::steady_clock::duration interval_;
  std::string text_;       // the progress line, while one is up (shown or hidden)
  std::size_t shown_ = 0;  // the columns of the progress line on the terminal; 0 when none is there
  std::chrono::steady_clock::time_point lastShown_{};
  bool everShown_ = false;
};

// Prints text line by line, each "\n" becoming the system's line end (CR LF on Windows).
void PrintLines(TConsole& console, std::string_view text);

}  // namespace tarnwell
