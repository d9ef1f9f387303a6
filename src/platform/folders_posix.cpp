#include "platform/folders.h"

#include <sys/stat.h>

#include <cerrno>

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

}  // namespace tarnwell
