#include "platform/console.h"

namespace tarnwell {

TConsole::TConsole(std::string* capture) : capture_(capture) {}

TConsole::~TConsole() { Flush(); }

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
  // A terminal shared with a status line takes whole lines, so that the status line can stay below them.
  const bool whole = statusLine_ == nullptr || atLineStart_;
  if ((interactive_ && whole) || buffer_.size() >= kConsoleBufferLimit) Flush();
}

bool TConsole::Write(std::span<const std::uint8_t> bytes) {
  if (interactive_) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (capture_ != nullptr) {
    capture_->append(text);
    return true;
  }
  buffer_.append(text);
  if (buffer_.size() >= kConsoleBufferLimit) Flush();
  return true;
}

void TConsole::Flush() {
  if (buffer_.empty()) return;
  if (statusLine_ == nullptr || !interactive_) return WriteOut();
  statusLine_->Hide();
  WriteOut();
  // Below a line in progress the status line would cover it: it comes back after the line's end.
  if (atLineStart_) statusLine_->Show();
}

}  // namespace tarnwell
