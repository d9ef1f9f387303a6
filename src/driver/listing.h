// The listing of --list: one row per sample in the order extraction writes them, with its id, pass folder,
// codec, rate, channels, frames, duration, coded size and output path (followed by how many bytes are missing
// when its data runs past the end of the archive), under a header whose columns line up; then the archive's
// totals. The names of the pass folders and codecs serve the JSON document too.
#pragma once

#include <string>

#include "driver/run_report.h"
#include "platform/console.h"

namespace tarnwell {

// The pass's folder text without its separators: "samples_srd", "streams_std", "streams_scd".
std::string PassFolderName(int pass);

// "IMA ADPCM" for the codec that is decoded, "unknown N" for any other.
std::string CodecName(std::uint8_t codec);

// "3 samples, 0:01.50, 16.2 KiB coded, 64.8 KiB as WAV files"; withArchives puts "2 archives, " first.
std::string TotalsText(const Totals& totals, bool withArchives);

// The rows of archive's samples and its totals line; a line "0 samples" when it has none.
void PrintListing(const ArchiveReport& archive, TConsole& console);

}  // namespace tarnwell
