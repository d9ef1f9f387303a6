// The three extraction passes of an archive. Pass 1 writes the samples held in the region of ".srd", pass 2
// the streamed samples of ".std", pass 3 those of ".scd", each into a folder of its own named after the
// archive. A pass positions the archive stream once at its region and writes its samples in ascending
// dataOffset order, each read where the previous one's data ended.
#pragma once

#include <array>
#include <string>

#include "archive/directory.h"
#include "audio/wav_writer.h"
#include "bank/extraction_list.h"
#include "bank/id_selection.h"
#include "bank/sample_record.h"
#include "platform/console.h"
#include "streams/stream.h"

namespace tarnwell {

// What the passes keep for the whole run: the writer's buffers and worker, and the folder of the pass that ran
// last. With writeBehind false every sample is written within its call; aheadThreads make files ahead of their
// turn (see audio/wav_writer.h).
struct ExtractionRun {
  explicit ExtractionRun(bool writeBehind = true, std::size_t aheadThreads = DefaultAheadThreads())
      : buffers(writeBehind, aheadThreads) {}
  WavBuffers buffers;
  std::string outputFolder;
  // The folder that the pass folders go in, ending in a separator; empty for the working folder.
  std::string outputRoot;
  // The samples to write; the others are read past.
  IdSelection selection;
};

// The regions of passes 1, 2 and 3: the RegionLocations of ".srd", ".std" and ".scd".
using PassRegions = std::array<RegionLocation, 3>;

// The first 8 bytes of the region of pass 1 are never read; that region must hold more than them.
inline constexpr std::uint32_t kPass1Lead = 8;

// True when pass (1, 2 or 3) runs: its counter is not 0 and its region qualifies (pass 1: size above 8; passes 2
// and 3: size not 0).
bool PassRuns(int pass, const BankState& bank, const PassRegions& regions);

// The records that pass takes, in the order it writes them; empty when the pass does not run.
std::vector<ExtractionPair> PassOrder(int pass, const BankState& bank, const PassRegions& regions);

// The folder that pass writes archiveName's samples into: outputRoot, the archive's name up to its first dot
// and the pass's folder text.
std::string PassOutputFolder(int pass, const std::string& archiveName, const std::string& outputRoot);

// Runs pass (1, 2 or 3) when its counter is not 0 and its region qualifies (pass 1: size above 8; passes 2
// and 3: size not 0): makes run.outputFolder from archiveName, creates it, positions archive at the region's
// start (pass 1: 8 bytes in) and writes every record that the pass takes. Changes no record. Samples that
// run.selection leaves out are read past; a pass that writes none of its samples because of the selection does
// nothing at all. In test mode no folder is made.
void RunPass(int pass, const BankState& bank, const PassRegions& regions, const std::string& archiveName,
             TStream& archive, ExtractionRun& run, TConsole& console);

}  // namespace tarnwell
