/*
 * Linux versions of the system services: the standard-error console is made once on first call,
 * terminals are checked with isatty, existence with lstat, and MakeFolders creates each prefix of
 * the path in turn.
 */
#include "platform/system_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/console.h"
#include "platform/folders.h"

namespace tarnwell {

TConsole& StdErr() {
  static TConsole console(STDERR_FILENO);
  return console;
}

bool IsInteractive(StandardStream stream) {
  return ::isatty(stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

bool IsPathSeparator(char c) { return c == '/'; }

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow a final symbolic link, so a link whose target is gone still counts as
  // existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string SystemErrorText(int code) { return std::system_category().message(code); }

int MakeFolders(const std::string& path) {
  // Each prefix that ends before a separator is a parent; the path itself comes last.
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != kPathSeparator) continue;
    const std::string folder = path.substr(0, end);
    if (::mkdir(folder.c_str(), 0777) == 0) continue;
    const int code = errno;
    if (code != EEXIST) return code;
    // EEXIST also comes from a file in the way, so only an existing folder counts as made.
    if (!FolderExists(folder)) return ENOTDIR;
  }
  return 0;
}

}  // namespace tarnwell
