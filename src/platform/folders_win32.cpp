#include "platform/folders.h"

#include <windows.h>

#include "platform/folders_win32.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_paths.h"

namespace tarnwell {
namespace {

// The longest full path that every file function takes in its classic form: CreateDirectoryW leaves room for
// an 8.3 file name below the folder (MAX_PATH - 12).
constexpr DWORD kClassicLimit = MAX_PATH - 12;

bool IsExtended(std::wstring_view path) { return path.starts_with(L"\\\\?\\"); }

// The full path of wide as GetFullPathNameW makes it, or nothing when it cannot.
std::wstring FullWidePath(const std::wstring& wide) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    // Too long for the first buffer: length is the size needed, its terminating zero included.
    full.assign(length, L'\0');
    length = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) length = 0;
  }
  full.resize(length);
  return full;
}

}  // namespace

const char kPathSeparator = '\\';

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::wstring SystemPath(std::string_view path) {
  std::wstring wide = Wide(path);
  if (wide.empty() || IsExtended(wide)) return wide;
  const std::wstring full = FullWidePath(wide);
  // A short path keeps the form it was given, so that names such as "NUL" keep their meaning.
  if (full.size() < kClassicLimit) return wide;
  const std::u16string extended = ExtendedLengthPath(std::u16string(full.begin(), full.end()));
  return std::wstring(extended.begin(), extended.end());
}

bool PathExists(const std::string& path) {
  return ::GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int MakeFolders(const std::string& path) {
  // Each prefix that ends before a separator is a parent; the path itself comes last. The root is never made
  // ("C:\", "\\server\share\", "\\?\C:\"), and a parent that exists is passed over.
  for (std::size_t end = WindowsRootLength(path) + 1; end <= path.size(); ++end) {
    if (end < path.size() && !IsPathSeparator(path[end])) continue;
    const std::string folder = path.substr(0, end);
    if (IsPathSeparator(folder.back()) || FolderExists(folder)) continue;
    if (::CreateDirectoryW(SystemPath(folder).c_str(), nullptr)) continue;
    const DWORD code = ::GetLastError();
    return static_cast<int>(code == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : code);
  }
  return 0;
}

std::string FullPath(const std::string& path) {
  std::wstring full = FullWidePath(Wide(path.empty() ? std::string(".") : path));
  if (full.empty()) return path;
  const std::string text = Narrow(full);
  std::string trimmed = text;
  while (trimmed.size() > WindowsRootLength(text) && IsPathSeparator(trimmed.back())) trimmed.pop_back();
  return trimmed;
}

}  // namespace tarnwell
