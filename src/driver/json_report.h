// The JSON document of --json: the mode, the output folder, one object per archive with its samples, totals
// and error, and the run's totals.
//
// File names are byte strings. A text that is valid UTF-8 goes out as it stands; any other keeps its place with
// each byte that is not part of valid UTF-8 replaced by U+FFFD, and a second member named like it with "Hex"
// appended ("path" and "pathHex") holds its exact bytes as lower-case hexadecimal digits. Nothing is lost, and
// the document is always valid JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_report.h"

namespace tarnwell {

enum class RunMode { kExtract, kList, kTest };

// True when text is valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// The document, indented by two spaces, with a line end after it. runError is an error that ended the run
// outside any archive.
std::string JsonReport(RunMode mode, const std::optional<std::string>& outputDir,
                       const std::vector<ArchiveReport>& archives, const std::optional<ErrorReport>& runError);

}  // namespace tarnwell
