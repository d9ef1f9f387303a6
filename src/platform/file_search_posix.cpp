#include "platform/file_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace tarnwell {

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  return MatchesWildcardExactly(pattern, name);
}

std::size_t FolderPartLength(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::vector<std::string> ListMatches(const std::string& folder, const std::string& last) {
  if (!HasWildcard(last)) return {last};
  std::vector<std::string> matches;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return matches;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    if (MatchesWildcard(last, name)) matches.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(matches.begin(), matches.end());
  return matches;
}

bool RegularFileSize(const std::string& path, std::int64_t& size) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  size = static_cast<std::int64_t>(info.st_size);
  return true;
}

}  // namespace tarnwell
