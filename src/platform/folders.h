// Folder services and the native form of the folder texts.
#pragma once

#include <string>
#include <string_view>

namespace tarnwell {

// The separator that the tool uses in the paths it creates and prints: '/' on Linux, '\\' on Windows.
extern const char kPathSeparator;

// True when path names an existing folder (a file of that name is not one).
bool FolderExists(const std::string& path);
// Creates one folder; returns false when it could not be made (its parent missing, a file in the way, ...).
bool CreateFolder(const std::string& path);

// A folder text of the message table written with backslashes, turned into the native form.
std::string NativeFolderText(std::string_view text);

}  // namespace tarnwell
