// The syntax of Windows paths, as text: where a path's root ends, and the form that the system takes at any
// length. Pure functions, built on every system, so that their rules are tested everywhere; only the Windows
// files of the system layer use them.
#pragma once

#include <string>
#include <string_view>

namespace tarnwell {

// The length of the root of path, which names no folder to make: "C:\" (3) and "C:" (2), "\" (1), a share
// "\\server\share\" with its separator, and the prefixed forms "\\?\C:\", "\\?\UNC\server\share\",
// "\\.\Volume{...}\". 0 for a relative path. '/' separates as '\' does, but not after a "\\?\" prefix, where the
// system takes every character as it stands.
std::size_t WindowsRootLength(std::string_view path);

// The extended-length form of an absolute path that the system has made full (no "." or ".." parts, '\'
// throughout): "C:\x" gives "\\?\C:\x" and "\\server\share\x" gives "\\?\UNC\server\share\x"; a path in a
// prefixed form ("\\?\", "\\.\") stays as it is.
std::u16string ExtendedLengthPath(std::u16string_view fullPath);

}  // namespace tarnwell
