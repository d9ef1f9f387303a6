#include "platform/folders.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace tarnwell {

const char kPathSeparator = '\\';

bool FolderExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolder(const std::string& path) { return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0; }

}  // namespace tarnwell
