#include "platform/system_services.h"

#include <windows.h>

#include "platform/console.h"
#include "platform/folders.h"
#include "platform/wide_text_win32.h"

namespace tarnwell {

TConsole& StdErr() {
  static TConsole console(2);
  return console;
}

bool IsInteractive(StandardStream stream) {
  const HANDLE handle = ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool PathExists(const std::string& path) {
  return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return "error " + std::to_string(code);
  std::string reason = Narrow(std::wstring_view(text, length));
  ::LocalFree(text);
  // The system's sentence ends with a full stop and a line end; the reason stands inside a line of ours.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                             reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

int MakeFolders(const std::string& path) {
  // Each prefix that ends before a separator is a parent; the path itself comes last. A parent that exists (a
  // drive such as "C:" among them) is passed over.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && !IsPathSeparator(path[end])) continue;
    const std::string folder = path.substr(0, end);
    if (IsPathSeparator(folder.back()) || FolderExists(folder)) continue;
    if (::CreateDirectoryW(Wide(folder).c_str(), nullptr)) continue;
    const DWORD code = ::GetLastError();
    return static_cast<int>(code == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : code);
  }
  return 0;
}

}  // namespace tarnwell
