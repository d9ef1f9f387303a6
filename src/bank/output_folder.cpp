#include "bank/output_folder.h"

#include "platform/folders.h"

namespace tarnwell {
namespace {

// Where a path's parent ends. With backslashes as separators a drive's colon ends one too.
bool EndsParent(char c) { return c == kPathSeparator || (kPathSeparator == '\\' && c == ':'); }

}  // namespace

std::string OutputFolderFor(std::string_view archiveName, std::string_view folderText) {
  const std::size_t dot = archiveName.find('.');
  // A name without a dot gives no prefix, so every such archive shares the folder of the suffix alone.
  const std::string_view prefix = dot == std::string_view::npos ? std::string_view() : archiveName.substr(0, dot);
  return std::string(prefix) + NativeFolderText(folderText);
}

void ForceFolders(const std::string& givenPath) {
  std::string path = givenPath;
  if (!path.empty() && path.back() == kPathSeparator) path.pop_back();
  if (path.size() < 3 || FolderExists(path)) return;
  std::size_t end = path.size();
  while (end > 0 && !EndsParent(path[end - 1])) --end;
  const std::string parent = path.substr(0, end);
  if (parent == path) return;
  ForceFolders(parent);
  CreateFolder(path);
}

}  // namespace tarnwell
