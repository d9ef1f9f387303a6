#include "platform/file_search.h"

#include <windows.h>

#include <algorithm>

#include "platform/folders_win32.h"
#include "platform/wide_text_win32.h"

namespace tarnwell {
namespace {

// The form that names are compared in: the invariant upper case of every UTF-16 unit, as the file system
// compares them.
std::u16string Folded(std::string_view text) {
  const std::wstring wide = Wide(text);
  if (wide.empty()) return {};
  std::wstring upper(wide.size(), L'\0');
  const int length = static_cast<int>(wide.size());
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), length, upper.data(), length, nullptr,
                      nullptr, 0) != length) {
    upper = wide;
  }
  return std::u16string(upper.begin(), upper.end());
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters that the system's own search takes as wildcards and that no file name may hold.
constexpr std::string_view kSystemWildcards = "<>\"";

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  const std::u32string folded = Utf16ToCodePoints(Folded(pattern));
  const std::u32string foldedName = Utf16ToCodePoints(Folded(name));
  const auto matches = [&](std::u32string_view p) { return MatchesWildcardExactly<char32_t>(p, foldedName); };
  const std::u32string_view p(folded);
  if (matches(p)) return true;
  // cmd's habits, which Windows users type: a final ".*" may also stand for no extension at all ("*.*" is every
  // name, "sfx.*" finds "sfx" too), and a final "." asks for names without one ("*." is every name without a
  // dot).
  if (p.ends_with(U".*")) return matches(p.substr(0, p.size() - 2));
  if (p.size() > 1 && p.ends_with(U'.') && foldedName.find(U'.') == std::u32string::npos) {
    return matches(p.substr(0, p.size() - 1));
  }
  return false;
}

std::size_t FolderPartLength(std::string_view pattern) {
  std::size_t end = pattern.size();
  while (end > 0 && !IsSeparator(pattern[end - 1])) --end;
  if (end == 0 && pattern.size() >= 2 && pattern[1] == ':' && IsDriveLetter(pattern[0])) end = 2;
  return end;
}

std::vector<std::string> ListMatches(const std::string& folder, const std::string& last) {
  std::vector<std::string> matches;
  if (last.find_first_of(kSystemWildcards) != std::string::npos) return matches;
  // A name without wildcards is looked up by the system, which reports it as it is on disk. With wildcards the
  // folder is listed and matched here: the system's own matching would also try the short 8.3 names.
  const bool literal = !HasWildcard(last);
  const std::wstring query = SystemPath(folder + (literal ? last : std::string("*")));
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(query.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return matches;
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    std::string name = Narrow(entry.cFileName);
    if (literal || MatchesWildcard(last, name)) matches.push_back(std::move(name));
  } while (!literal && ::FindNextFileW(find, &entry));
  ::FindClose(find);

  std::vector<std::pair<std::u16string, std::string>> keyed;
  for (std::string& name : matches) keyed.emplace_back(Folded(name), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  matches.clear();
  for (auto& [key, name] : keyed) matches.push_back(std::move(name));
  return matches;
}

bool RegularFileSize(const std::string& path, std::int64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &info)) return false;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return false;
  size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return true;
}

}  // namespace tarnwell
