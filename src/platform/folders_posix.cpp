#include "platform/folders.h"

#include <sys/stat.h>

namespace tarnwell {

const char kPathSeparator = '/';

bool FolderExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

}  // namespace tarnwell
