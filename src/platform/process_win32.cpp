#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/console_win32.h"
#include "platform/wide_text_win32.h"

namespace tarnwell {

const bool kWindowsCommandLine = true;

namespace {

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
  if (length > 0) std::memcpy(interruptText, text.data(), length);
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

ConsoleFacts GatherConsoleFacts() {
  ConsoleFacts facts;
  facts.inputIsConsole = IsConsole(::GetStdHandle(STD_INPUT_HANDLE));
  facts.outputIsConsole = IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
  facts.errorIsConsole = IsConsole(::GetStdHandle(STD_ERROR_HANDLE));
  DWORD processes[2] = {};
  facts.processes = ::GetConsoleProcessList(processes, 2);
  if (const HWND window = ::GetConsoleWindow()) {
    facts.hasWindow = true;
    facts.windowVisible = ::IsWindowVisible(window) != FALSE;
    // A pseudo console (ConPTY: Windows Terminal, the terminals of editors) gives its programs a stand-in
    // window of this class.
    wchar_t name[32] = {};
    facts.pseudoConsoleWindow = ::GetClassNameW(window, name, static_cast<int>(std::size(name))) > 0 &&
                                std::wcscmp(name, L"PseudoConsoleWindow") == 0;
  }
  USEROBJECTFLAGS station{};
  facts.visibleDesktop =
      ::GetUserObjectInformationW(::GetProcessWindowStation(), UOI_FLAGS, &station, sizeof station, nullptr) &&
      (station.dwFlags & WSF_VISIBLE) != 0;
  return facts;
}

void WaitForKey() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  static constexpr wchar_t kPrompt[] = L"\r\nPress any key to close this window . . .";
  DWORD put = 0;
  ::WriteConsoleW(::GetStdHandle(STD_ERROR_HANDLE), kPrompt, static_cast<DWORD>(std::size(kPrompt) - 1), &put,
                  nullptr);
  ::FlushConsoleInputBuffer(input);
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &got) || got == 0) return;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) return;
  }
}

}  // namespace tarnwell
