#include "platform/windows_paths.h"

namespace tarnwell {
namespace {

template <typename Char>
bool IsSeparator(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <typename Char>
bool StartsPrefixed(std::basic_string_view<Char> path) {
  return path.size() >= 4 && path[0] == Char('\\') && path[1] == Char('\\') &&
         (path[2] == Char('?') || path[2] == Char('.')) && path[3] == Char('\\');
}

// The end of the part of path that starts at from and ends before the next separator (a backslash alone when
// literal), and past that separator when there is one.
std::size_t PastComponent(std::string_view path, std::size_t from, bool literal) {
  std::size_t at = from;
  while (at < path.size() && !(literal ? path[at] == '\\' : IsSeparator(path[at]))) ++at;
  return at < path.size() ? at + 1 : at;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithUncWord(std::string_view text) {
  return text.size() >= 4 && (text[0] == 'U' || text[0] == 'u') && (text[1] == 'N' || text[1] == 'n') &&
         (text[2] == 'C' || text[2] == 'c') && text[3] == '\\';
}

}  // namespace

std::size_t WindowsRootLength(std::string_view path) {
  if (StartsPrefixed(path)) {
    // "\\?\UNC\server\share\" or "\\?\C:\", "\\.\Volume{...}\": the device and what names the volume.
    if (StartsWithUncWord(path.substr(4))) return PastComponent(path, PastComponent(path, 8, true), true);
    return PastComponent(path, 4, true);
  }
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    return PastComponent(path, PastComponent(path, 2, false), false);
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

std::u16string ExtendedLengthPath(std::u16string_view fullPath) {
  if (StartsPrefixed(fullPath)) return std::u16string(fullPath);
  if (fullPath.size() >= 2 && IsSeparator(fullPath[0]) && IsSeparator(fullPath[1])) {
    return u"\\\\?\\UNC\\" + std::u16string(fullPath.substr(2));
  }
  return u"\\\\?\\" + std::u16string(fullPath);
}

}  // namespace tarnwell
