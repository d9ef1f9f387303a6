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

std::string NameOnDisk(const std::string& folder, const std::string& last) {
  if (last.find_first_of(kSystemWildcards) != std::string::npos) return {};
  // Looked up by the system, which reports the name as it is on disk.
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(SystemPath(folder + last).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                         nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return last;
  ::FindClose(find);
  return Narrow(entry.cFileName);
}

int ListFolder(const std::string& folder, std::string_view last, bool withFolders, FolderListing& listing) {
  // The folder is listed whole and matched here: the system's own matching would also try the short 8.3 names.
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(SystemPath(folder + "*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(code);
  }
  const bool anyName = last.find_first_of(kSystemWildcards) == std::string_view::npos;
  std::vector<std::pair<std::u16string, std::pair<std::string, std::int64_t>>> files;
  std::vector<std::pair<std::u16string, std::string>> folders;
  do {
    const std::wstring_view wide(entry.cFileName);
    if (wide == L"." || wide == L"..") continue;
    std::string name = Narrow(wide);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      // A junction or a link to a folder is not walked.
      if (withFolders && (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        folders.emplace_back(Folded(name), std::move(name));
      }
      continue;
    }
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0 || !anyName || !MatchesWildcard(last, name)) continue;
    const auto size = static_cast<std::int64_t>((static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) |
                                                entry.nFileSizeLow);
    files.push_back({Folded(name), {std::move(name), size}});
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);

  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (auto& [key, file] : files) listing.files.push_back(std::move(file));
  for (auto& [key, name] : folders) listing.folders.push_back(std::move(name));
  return 0;
}

bool RegularFileSize(const std::string& path, std::int64_t& size) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(SystemPath(path).c_str(), GetFileExInfoStandard, &info)) return false;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) return false;
  size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  return true;
}

}  // namespace tarnwell
