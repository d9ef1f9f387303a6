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

// Creates the folder path and any missing parents; reports nothing. A final separator is ignored; a path of
// fewer than 3 bytes (a root) and a folder that exists already are left alone. A folder that cannot be made
// (a file in the way, no permission) shows when the first file is created in it.
void ForceFolders(const std::string& path);

}  // namespace tarnwell
