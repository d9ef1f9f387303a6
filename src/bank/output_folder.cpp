#include "bank/output_folder.h"

#include "platform/folders.h"

namespace tarnwell {
std::string OutputFolderFor(std::string_view archiveName, std::string_view folderText) {
  const std::size_t dot = archiveName.find('.');
  // A name without a dot gives no prefix, so every such archive shares the folder of the suffix alone.
  const std::string_view prefix = dot == std::string_view::npos ? std::string_view() : archiveName.substr(0, dot);
  return std::string(prefix) + NativeFolderText(folderText);
}

}  // namespace tarnwell
