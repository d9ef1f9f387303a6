// Console output. Text goes out through print statements: Print and PrintLn each form one statement of one or
// more parts. When standard output is a terminal every statement is flushed as soon as it is complete (also one
// that ends without a line end, so a line in progress shows); otherwise output is buffered and written in large
// pieces.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwell {

// Redirected output is written once this much has gathered.
inline constexpr std::size_t kConsoleBufferLimit = 64 * 1024;

// The line end of this system: "\n" on Linux, "\r\n" on Windows.
extern const std::string_view kLineEnd;

enum class StandardStream { kOutput, kError };

// True when the stream is an interactive terminal (not a file, not a pipe).
bool IsInteractive(StandardStream stream);

// How many columns the terminal of the stream has (ioctl TIOCGWINSZ; on Windows the console window's width);
// 0 when the stream is no terminal or does not tell.
std::size_t TerminalColumns(StandardStream stream);

// A line that another console keeps at the bottom of the same terminal (a progress line on standard error): it
// is taken away before a console that shares the terminal writes there, and put back after.
class TStatusLine {
 public:
  virtual ~TStatusLine() = default;
  virtual void Hide() = 0;
  virtual void Show() = 0;
};

class TConsole {
 public:
  // A console over the standard stream numbered stream (1 for output, 2 for errors); it flushes per statement
  // when the stream is a terminal.
  explicit TConsole(int stream);
  // A console that appends everything to capture (for tests); never flushed per statement.
  explicit TConsole(std::string* capture);
  ~TConsole();
  TConsole(const TConsole&) = delete;
  TConsole& operator=(const TConsole&) = delete;

  // The consoles of standard output and standard error. Callers flush standard error after each message, so
  // that it never lags behind standard output when both go to one place.
  static TConsole& StdOut();
  static TConsole& StdErr();

  template <typename... Parts>
  void Print(const Parts&... parts) {
    (Append(parts), ...);
    EndStatement();
  }
  template <typename... Parts>
  void PrintLn(const Parts&... parts) {
    (Append(parts), ...);
    Append(kLineEnd);
    EndStatement();
  }

  // Bytes as they stand, for binary data (a WAV file on standard output): no line end and no character is
  // translated on any system. False, and nothing written, when the console is an interactive terminal, which
  // takes text only.
  bool Write(std::span<const std::uint8_t> bytes);

  // True when the console writes to an interactive terminal.
  bool Interactive() const { return interactive_; }
  // Makes the console share its terminal with line (nullptr: with nothing). While it does, and the console is an
  // interactive terminal, it writes whole lines only (a line in progress waits for its end), each between the
  // line's Hide and Show. Undo it before line goes.
  void ShareTerminal(TStatusLine* line) { statusLine_ = line; }

  // True when nothing has been printed since the last line end.
  bool AtLineStart() const { return atLineStart_; }
  // The system's error code of the first write to the stream that failed (a full device, a closed stream), or
  // 0 when none did. A pipe whose reader went away early (as `head` does once it has its lines) is not a
  // failure: the text after it was not wanted.
  int WriteError() const { return writeError_; }
  // Writes out everything buffered.
  void Flush();

 private:
  void Append(std::string_view text);
  void EndStatement();
  // Writes out what is buffered (the system's part).
  void WriteOut();

  std::intptr_t handle_ = -1;  // the system's handle of the stream: a file descriptor, or a Windows HANDLE
  std::string* capture_ = nullptr;
  bool interactive_ = false;
  TStatusLine* statusLine_ = nullptr;
  bool atLineStart_ = true;
  int writeError_ = 0;
  std::string buffer_;
};

}  // namespace tarnwell
