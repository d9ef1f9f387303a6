// What the program prints around an archive's own lines, for tests that compare whole outputs.
#pragma once

#include <string>

namespace tarnwell::test {

// The banner line and the empty line after it.
inline const std::string kBannerLines = "Quillmere AWD->WAV converter v1.0.0\n\n";

// The announcement of an archive and the empty line after it.
inline std::string Announced(const std::string& name, bool compressed = false) {
  return "Processing " + name + (compressed ? " (compressed AudioWAD file)" : " (uncompressed AudioWAD file)") +
         "\n\n";
}

}  // namespace tarnwell::test
