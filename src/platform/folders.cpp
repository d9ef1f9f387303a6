/*
 * Rewrites path text into native separators and cuts a path back to its folder, by the platform's
 * separator rules.
 */
#include "platform/folders.h"

namespace tarnwell {

std::string NativeFolderText(std::string_view text) {
  std::string native(text);
  for (char& c : native) {
    if (c == '\\') c = kPathSeparator;
  }
  return native;
}

std::string NativeSeparators(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (IsPathSeparator(c)) c = kPathSeparator;
  }
  return native;
}

std::string FolderPart(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && !IsPathSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

}  // namespace tarnwell
