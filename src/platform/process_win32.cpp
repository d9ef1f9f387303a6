#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/console_win32.h"
#include "platform/wide_text_win32.h"

namespace tarnwell {
namespace {

// True when this process is the only one attached to its console: the system made the console for it.
bool OwnsItsConsole() {
  DWORD processes[2] = {};
  return ::GetConsoleProcessList(processes, 2) == 1;
}

// Wine gives a program started from a Unix terminal a console of its own too, while the shell that started it
// is no Windows process: there the console list cannot tell a terminal from Explorer, so under Wine the program
// never waits.
bool UnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The interrupt text: its length is 0 while the bytes change, so that the handler never writes a text half made.
char interruptText[kInterruptTextLimit];
std::atomic<std::size_t> interruptLength{0};
std::atomic<bool> handlerSet{false};

// Runs on a thread of its own when the console is interrupted; FALSE passes the event on to the system's
// handler, which ends the process.
BOOL WINAPI OnInterrupt(DWORD) {
  const std::size_t length = interruptLength.load();
  DWORD put = 0;
  if (length > 0) ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), interruptText, static_cast<DWORD>(length), &put, nullptr);
  return FALSE;
}

}  // namespace

void SetInterruptText(std::string_view text) {
  interruptLength.store(0);
  const std::size_t length = std::min(text.size(), kInterruptTextLimit);
  std::memcpy(interruptText, text.data(), length);
  interruptLength.store(length);
  if (length > 0 && !handlerSet.exchange(true)) ::SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

void PrepareProcess() { ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX); }

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (words == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Narrow(words[i]));
  ::LocalFree(words);
  return args;
}

void WaitForKeyInOwnConsole() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (!OwnsItsConsole() || UnderWine() || !IsConsole(input) || !IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE))) return;
  const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
  if (IsConsole(errors)) {
    static constexpr wchar_t kPrompt[] = L"\r\nPress any key to close this window . . .";
    DWORD put = 0;
    ::WriteConsoleW(errors, kPrompt, static_cast<DWORD>(std::size(kPrompt) - 1), &put, nullptr);
  }
  ::FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace tarnwell
