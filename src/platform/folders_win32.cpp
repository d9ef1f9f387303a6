#include "platform/folders.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace tarnwell {

const char kPathSeparator = '\\';

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool PathExists(const std::string& path) {
  return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string FullPath(const std::string& path) {
  const std::wstring wide = Wide(path);
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (written == 0 || written >= size) return path;
  full.resize(written);
  return Narrow(full);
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
