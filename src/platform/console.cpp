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
  if (interactive_ || buffer_.size() >= kConsoleBufferLimit) Flush();
}

}  // namespace tarnwell
