#include "platform/folders.h"

namespace tarnwell {

std::string NativeFolderText(std::string_view text) {
  std::string native(text);
  for (char& c : native) {
    if (c == '\\') c = kPathSeparator;
  }
  return native;
}

}  // namespace tarnwell
