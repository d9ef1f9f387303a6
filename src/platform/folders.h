// Folders and paths: the separator, whether something exists under a path, and making folders.
#pragma once

#include <string>
#include <string_view>

namespace tarnwell {

// The separator that the tool uses in the paths it creates and prints: '/' on Linux, '\\' on Windows.
extern const char kPathSeparator;

// True when c separates the folders of a path: '/' on Linux; '\\' and '/' on Windows.
bool IsPathSeparator(char c);

// True when something (a file, a folder, anything) exists under path.
bool PathExists(const std::string& path);

// True when path names an existing folder (a file of that name is not one).
bool FolderExists(const std::string& path);

// Makes the folder path and every missing parent folder; a final separator is ignored and folders that exist
// are left alone, and so is a path's root (a drive, a share, a "\\?\" prefix on Windows). Returns 0, or the
// system's error code of the first step that failed (a file in the way, no permission, ...).
int MakeFolders(const std::string& path);

// path with every separator in the system's own form: on Windows each '/' becomes '\', so that a path typed
// with either prints with one; on Linux path stays as it is.
std::string NativeSeparators(std::string_view path);

// The folder part of path: up to and including its last separator; empty when it has none.
std::string FolderPart(const std::string& path);

// The full path of path (a folder or a file; the working folder when path is empty), from the root (and on
// Windows its drive), with "." and ".." taken out, and without a final separator unless it is a root. Made from
// the text alone (a link is not followed), so that two paths of one tree always share its start.
std::string FullPath(const std::string& path);

// A folder text of the message table written with backslashes, turned into the native form.
std::string NativeFolderText(std::string_view text);

}  // namespace tarnwell
