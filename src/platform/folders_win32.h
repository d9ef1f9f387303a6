// What the Windows files of the system layer share about paths.
#pragma once

#include <string>
#include <string_view>

namespace tarnwell {

// path (UTF-8) as the wide text to hand the system's file functions. A path whose full form is shorter than the
// classic limit stands as it is; a longer one becomes the extended-length form of its full path ("\\?\C:\..."),
// which the system takes at any length whether or not long paths are enabled. A "\\?\" path stands as it is.
std::wstring SystemPath(std::string_view path);

}  // namespace tarnwell
