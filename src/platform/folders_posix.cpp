#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tarnwell {

const char kPathSeparator = '/';

bool IsPathSeparator(char c) { return c == '/'; }

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int MakeFolders(const std::string& path) {
  // Each prefix that ends before a separator is a parent; the path itself comes last.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != kPathSeparator) continue;
    const std::string folder = path.substr(0, end);
    if (::mkdir(folder.c_str(), 0777) == 0) continue;
    const int code = errno;
    if (code != EEXIST) return code;
    if (!FolderExists(folder)) return ENOTDIR;
  }
  return 0;
}

std::string FullPath(const std::string& path) {
  if (char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr)) {
    std::string full(real);
    std::free(real);
    return full;
  }
  // A path that is not there (any more) is told as it would be.
  std::string full = path;
  if (path.empty() || path[0] != '/') {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    full = path.empty() ? std::string(here) : std::string(here) + "/" + path;
  }
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  return full;
}

}  // namespace tarnwell
