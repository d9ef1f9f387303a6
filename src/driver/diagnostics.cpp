#include "driver/diagnostics.h"

namespace tarnwell {
namespace {

constexpr std::string_view kProgramName = "tarnwell: ";

}  // namespace

TDiagnostics::TDiagnostics(TConsole& errors, bool progress, std::chrono::steady_clock::duration interval)
    : errors_(errors), progress_(progress), interval_(interval) {}

void TDiagnostics::Warn(std::string_view text) {
  ClearProgress();
  errors_.PrintLn(kProgramName, "warning: ", text);
  errors_.Flush();
}

void TDiagnostics::Tell(std::string_view text) {
  ClearProgress();
  errors_.PrintLn(kProgramName, text);
  errors_.Flush();
}

void TDiagnostics::Print(std::string_view text) {
  ClearProgress();
  PrintLines(errors_, text);
  errors_.Flush();
}

void TDiagnostics::Progress(std::string_view text) {
  if (!progress_) return;
  const auto now = std::chrono::steady_clock::now();
  if (shown_ != 0 && now - lastShown_ < interval_) return;
  lastShown_ = now;
  // The new line covers what is left of a longer one before it.
  const std::string cover(shown_ > text.size() ? shown_ - text.size() : 0, ' ');
  errors_.Print("\r", text, cover);
  errors_.Flush();
  shown_ = text.size();
}

void TDiagnostics::ClearProgress() {
  if (shown_ == 0) return;
  errors_.Print("\r", std::string(shown_, ' '), "\r");
  errors_.Flush();
  shown_ = 0;
}

void PrintLines(TConsole& console, std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    console.PrintLn(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (!text.empty()) console.Print(text);
}

}  // namespace tarnwell
