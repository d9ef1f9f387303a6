/*
 * Windows side of the console: the handle comes from GetStdHandle and is kept as an integer, and
 * the console is interactive when that handle has a console mode. WriteOut sends a console the
 * buffer as UTF-16 through WriteConsoleW and anything else the bytes unchanged through WriteFile,
 * looping over pieces until done or a failure that KeepFailure records; the buffer is emptied
 * either way.
 */
#include "platform/console.h"

#include <windows.h>

#include <algorithm>

#include "platform/console_win32.h"
#include "platform/wide_text_win32.h"

namespace tarnwell {

const std::string_view kLineEnd = "\r\n";

namespace {

// WriteConsoleW is given the text in pieces of at most this many UTF-16 units.
constexpr std::size_t kConsolePiece = 8192;

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool IsInteractive(StandardStream stream) {
  return IsConsole(::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE));
}

std::size_t TerminalColumns(StandardStream stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE handle = ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (!IsConsole(handle) || !::GetConsoleScreenBufferInfo(handle, &info)) return 0;
  // The width of the visible window, not of the screen buffer: Left 0 and Right 119 give 120
  // columns.
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
}

// Stream 2 selects standard error; any other number selects standard output.
TConsole::TConsole(int stream)
    : handle_(reinterpret_cast<std::intptr_t>(::GetStdHandle(stream == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE))),
      interactive_(IsConsole(Handle(handle_))) {
  buffer_.reserve(kConsoleBufferLimit);
}

TConsole& TConsole::StdOut() {
  static TConsole console(1);
  return console;
}

TConsole& TConsole::StdErr() {
  static TConsole console(2);
  return console;
}

namespace {

// Keeps the first failure of a write; a pipe whose reader has gone is none (see WriteError).
void KeepFailure(int& writeError, bool failed) {
  if (writeError != 0) return;
  // A call that reported success yet wrote nothing sets no last error, so it is kept as a full
  // disk.
  const DWORD code = failed ? ::GetLastError() : ERROR_HANDLE_DISK_FULL;
  if (code != ERROR_NO_DATA && code != ERROR_BROKEN_PIPE) writeError = static_cast<int>(code);
}

}  // namespace

void TConsole::WriteOut() {
  const HANDLE handle = Handle(handle_);
  // When standard output is gone, nothing sensible is left to do with the text: it is dropped.
  if (interactive_) {
    const std::wstring text = Wide(buffer_);
    std::size_t done = 0;
    while (done < text.size()) {
      DWORD put = 0;
      const auto piece = static_cast<DWORD>(std::min(text.size() - done, kConsolePiece));
      const bool written = ::WriteConsoleW(handle, text.data() + done, piece, &put, nullptr) != 0;
      if (!written || put == 0) {
        KeepFailure(writeError_, !written);
        break;
      }
      // put counts UTF-16 units, so done moves through the wide text, not through buffer_.
      done += put;
    }
  } else {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      DWORD put = 0;
      // Each piece is at most 16 MiB, so its length always fits the DWORD count that WriteFile
      // takes.
      const auto piece = static_cast<DWORD>(std::min<std::size_t>(buffer_.size() - done, 1u << 24));
      const bool written = ::WriteFile(handle, buffer_.data() + done, piece, &put, nullptr) != 0;
      if (!written || put == 0) {
        KeepFailure(writeError_, !written);
        break;
      }
      done += put;
    }
  }
  buffer_.clear();
}

}  // namespace tarnwell
