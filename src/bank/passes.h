// The three extraction passes of an archive and the rules that set them apart. Pass 1 takes the samples held in
// the region of ".srd", pass 2 the streamed samples of ".std", pass 3 those of ".scd", each into a folder of
// its own named after the archive. A pass reads its region from one start position and takes its samples in
// ascending dataOffset order, each read where the previous one's data ended.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "bank/extraction_list.h"
#include "bank/sample_record.h"

namespace tarnwell {

// The regions of passes 1, 2 and 3: the RegionLocations of ".srd", ".std" and ".scd".
using PassRegions = std::array<RegionLocation, 3>;

// The first 8 bytes of the region of pass 1 are never read; that region must hold more than them.
inline constexpr std::uint32_t kPass1Lead = 8;

// True when pass (1, 2 or 3) runs: its counter is not 0 and its region qualifies (pass 1: size above 8; passes 2
// and 3: size not 0).
bool PassRuns(int pass, const BankState& bank, const PassRegions& regions);

// Where pass reads its first sample: its region's offset, 8 bytes in for pass 1.
std::uint64_t PassStart(int pass, const PassRegions& regions);

// The records that pass takes, in the order it writes them; empty when the pass does not run.
std::vector<ExtractionPair> PassOrder(int pass, const BankState& bank, const PassRegions& regions);

// The folder that pass writes archiveName's samples into: outputRoot, the archive's name up to its first dot
// and the pass's folder text.
std::string PassOutputFolder(int pass, const std::string& archiveName, const std::string& outputRoot);

}  // namespace tarnwell
