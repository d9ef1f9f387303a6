/*
 * POSIX side of the console: the handle is the stream's file descriptor, isatty decides whether
 * the console is interactive, and WriteOut hands the buffer to write() until all of it is taken or
 * the stream fails, then empties it.
 */
#include "platform/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwell {

const std::string_view kLineEnd = "\n";

TConsole::TConsole(int stream) : handle_(stream), interactive_(::isatty(stream) == 1) {
  buffer_.reserve(kConsoleBufferLimit);
}

TConsole& TConsole::StdOut() {
  static TConsole console(STDOUT_FILENO);
  return console;
}

TConsole& TConsole::StdErr() {
  static TConsole console(STDERR_FILENO);
  return console;
}

bool IsInteractive(StandardStream stream) {
  return ::isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

std::size_t TerminalColumns(StandardStream stream) {
  winsize size{};
  const int fd = stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void TConsole::WriteOut() {
  const int fd = static_cast<int>(handle_);
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t put = ::write(fd, buffer_.data() + done, buffer_.size() - done);
    // A write interrupted by a signal is simply tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // The stream takes no more: the text is dropped, and the failure kept for whoever asks.
      if (writeError_ == 0 && !(put < 0 && errno == EPIPE)) writeError_ = put < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  // The buffer is emptied after a failure too, so a stream that takes nothing never makes it grow
  // past one flush.
  buffer_.clear();
}

}  // namespace tarnwell
