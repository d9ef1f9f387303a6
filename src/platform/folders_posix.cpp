/*
 * POSIX path queries through stat, full paths built from the text over the working folder, and
 * folder chains made prefix by prefix.
 */
#include "platform/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace tarnwell {

const char kPathSeparator = '/';

bool IsPathSeparator(char c) { return c == '/'; }

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow a link, so a link whose target is gone still exists.
  return ::lstat(path.c_str(), &info) == 0;
}

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FullPath(const std::string& path) {
  std::string joined = path;
  if (path.empty() || path[0] != '/') {
    std::string working(4096, '\0');
    // When the working folder cannot be read, path comes back unchanged.
    if (::getcwd(working.data(), working.size()) == nullptr) return path;
    working.resize(working.find('\0'));
    joined = working + "/" + path;
  }
  // The segments, with "." dropped and ".." taking the one before it away.
  std::vector<std::string> segments;
  // Running up to size itself takes in the last segment: "/a/./b/../c" leaves a and c and gives
  // "/a/c".
  for (std::size_t at = 0; at <= joined.size();) {
    const std::size_t end = std::min(joined.find('/', at), joined.size());
    const std::string segment = joined.substr(at, end - at);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = end + 1;
  }
  std::string full;
  for (const std::string& segment : segments) full += "/" + segment;
  return full.empty() ? "/" : full;
}

int MakeFolders(const std::string& path) {
  // Each prefix that ends before a separator is a parent; the path itself comes last.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    // Starting at 1 never tries the root "/" alone; "/a/b" tries "/a", then "/a/b".
    if (end < path.size() && path[end] != kPathSeparator) continue;
    const std::string folder = path.substr(0, end);
    if (::mkdir(folder.c_str(), 0777) == 0) continue;
    const int code = errno;
    if (code != EEXIST) return code;
    // Something already there that is not a folder stops the chain.
    if (!FolderExists(folder)) return ENOTDIR;
  }
  return 0;
}

}  // namespace tarnwell
