/*
 * The POSIX side of the wildcard search. Names are matched byte for byte when the pattern and the
 * name are both ASCII, and code point by code point otherwise. The folder part ends at the last
 * '/', and a name without wildcards is taken as it is. ListFolder reads one folder's entries. It
 * keeps the regular files that match, following links only to files, and the folders that are not
 * links. It returns both sorted in byte order.
 */
#include "platform/file_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/wide_text.h"

namespace tarnwell {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // Both are turned into code points so that a '?' stands for a whole UTF-8 character, not one of
  // its bytes.
  if (IsAscii(pattern) && IsAscii(name)) return MatchesWildcardExactly(pattern, name);
  return MatchesWildcardExactly<char32_t>(Utf8ToCodePoints(pattern), Utf8ToCodePoints(name));
}

std::size_t FolderPartLength(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string NameOnDisk(const std::string&, const std::string& last) { return last; }

int ListFolder(const std::string& folder, std::string_view last, bool withFolders, FolderListing& listing) {
  // An empty folder part means the working directory.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return errno;
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    const bool matches = MatchesWildcard(last, name);
    // The entry's type from the folder when it tells, so that only matches and folders cost a look at the entry.
    const bool mayBeFolder = withFolders && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN);
    if (!matches && !mayBeFolder) continue;
    struct stat info {};
    // Without following links, a link to a folder reports as a link and is never walked. An entry
    // that vanished meanwhile is skipped.
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (withFolders) listing.folders.emplace_back(name);
      continue;
    }
    // A link is followed to a file, never to a folder.
    if (!matches || (S_ISLNK(info.st_mode) && ::fstatat(fd, entry->d_name, &info, 0) != 0)) continue;
    if (S_ISREG(info.st_mode)) listing.files.emplace_back(name, static_cast<std::int64_t>(info.st_size));
  }
  ::closedir(dir);
  // Sorting the name/size pairs orders them by name bytes first.
  std::sort(listing.files.begin(), listing.files.end());
  std::sort(listing.folders.begin(), listing.folders.end());
  return 0;
}

bool RegularFileSize(const std::string& path, std::int64_t& size) {
  struct stat info {};
  // Unlike ListFolder, stat follows links, so a link to a file counts with the target's size.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::int64_t>(info.st_size);
  return true;
}

}  // namespace tarnwell
