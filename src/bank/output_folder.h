// The output folder of a pass: its name, made from the archive's name, and its creation.
#pragma once

#include <string>
#include <string_view>

namespace tarnwell {

// The archive's bare name up to, not including, its first dot (nothing when it has no dot or starts with one),
// followed by the pass's folder text from the message table in native form. Only the folder text's separators
// are translated: the archive's name is taken byte for byte, so a backslash in a Linux file name stays part of
// the folder's name.
std::string OutputFolderFor(std::string_view archiveName, std::string_view folderText);

}  // namespace tarnwell
