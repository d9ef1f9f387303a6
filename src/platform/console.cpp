#include "platform/console.h"

#include <unistd.h>

#include <cerrno>

namespace tarnwell {
namespace {

// Redirected output is written once this much has gathered.
constexpr std::size_t kBufferLimit = 64 * 1024;

}  // namespace

TConsole::TConsole(int fd) : fd_(fd), interactive_(::isatty(fd) == 1) { buffer_.reserve(kBufferLimit); }

TConsole::TConsole(std::string* capture) : capture_(capture) {}

TConsole::~TConsole() { Flush(); }

TConsole& TConsole::StdOut() {
  static TConsole console(STDOUT_FILENO);
  return console;
}

void TConsole::Append(std::string_view text) {
  if (text.empty()) return;
  if (capture_ != nullptr) {
    capture_->append(text);
  } else {
    buffer_.append(text);
  }
  atLineStart_ = text.back() == '\n';
}

void TConsole::EndStatement() {
  if (interactive_ || buffer_.size() >= kBufferLimit) Flush();
}

void TConsole::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;  // standard output is gone; nothing sensible is left to do with the text
    done += static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

}  // namespace tarnwell
