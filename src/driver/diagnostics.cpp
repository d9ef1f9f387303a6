#include "driver/diagnostics.h"

#include "driver/human_format.h"
#include "platform/process.h"

namespace tarnwell {
namespace {

constexpr std::string_view kProgramName = "tarnwell: ";
constexpr std::size_t kDefaultColumns = 80;
// The last column stays free, and two more are left for the terminal's echo of Ctrl-C ("^C").
constexpr std::size_t kColumnsKeptFree = 3;

}  // namespace

TDiagnostics::TDiagnostics(TConsole& errors, bool progress, std::chrono::steady_clock::duration interval)
    : errors_(errors), progress_(progress), interval_(interval) {}

TDiagnostics::~TDiagnostics() { ClearProgress(); }

void TDiagnostics::Warn(std::string_view text) {
  Hide();
  errors_.PrintLn(kProgramName, "warning: ", text);
  errors_.Flush();
  Show();
}

void TDiagnostics::Tell(std::string_view text) {
  Hide();
  errors_.PrintLn(kProgramName, text);
  errors_.Flush();
  Show();
}

void TDiagnostics::Print(std::string_view text) {
  Hide();
  PrintLines(errors_, text);
  errors_.Flush();
  Show();
}

bool TDiagnostics::ProgressDue() const {
  return progress_ && (!everShown_ || std::chrono::steady_clock::now() - lastShown_ >= interval_);
}

std::size_t TDiagnostics::ProgressColumns() const {
  const std::size_t columns = TerminalColumns(StandardStream::kError);
  const std::size_t width = columns == 0 ? kDefaultColumns : columns;
  return width > kColumnsKeptFree ? width - kColumnsKeptFree : 0;
}

void TDiagnostics::Progress(std::string_view text) {
  if (!ProgressDue()) return;
  lastShown_ = std::chrono::steady_clock::now();
  everShown_ = true;
  text_ = text;
  Draw();
}

void TDiagnostics::Draw() {
  // The new line covers what is left of a longer one before it.
  const std::size_t width = DisplayWidth(text_);
  errors_.Print("\r", text_, std::string(shown_ > width ? shown_ - width : 0, ' '));
  errors_.Flush();
  shown_ = width;
  // Ctrl-C blanks the line and the "^C" after it, so that the terminal is left with an empty line.
  std::string blank(shown_ + 4, ' ');
  blank.front() = blank.back() = '\r';
  SetInterruptText(blank);
}

void TDiagnostics::Erase() {
  if (shown_ == 0) return;
  SetInterruptText({});
  errors_.Print("\r", std::string(shown_, ' '), "\r");
  errors_.Flush();
  shown_ = 0;
}

void TDiagnostics::Hide() { Erase(); }

void TDiagnostics::Show() {
  if (shown_ == 0 && !text_.empty()) Draw();
}

void TDiagnostics::ClearProgress() {
  Erase();
  text_.clear();
}

void PrintLines(TConsole& console, std::string_view text) {
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    console.PrintLn(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (!text.empty()) console.Print(text);
}

}  // namespace tarnwell
