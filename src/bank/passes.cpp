#include "bank/passes.h"

#include <algorithm>
#include <vector>

#include "bank/extraction_list.h"
#include "bank/output_folder.h"
#include "messages/message_table.h"

namespace tarnwell {
namespace {

std::uint32_t PassCounter(int pass, const BankState& bank) {
  return pass == 1 ? bank.pass1Count : pass == 2 ? bank.pass2Count : bank.pass3Count;
}

bool Takes(int pass, const SampleRecord& r) {
  switch (pass) {
    case 1: return r.streamed == 0 && r.streamSource == kSourceNone && r.refId == 0;
    case 2: return r.streamed != 0 && r.streamSource == kSourcePass2;
    default: return r.streamed != 0 && r.streamSource == kSourcePass3;
  }
}

}  // namespace

void RunPass(int pass, const BankState& bank, const PassRegions& regions, const std::string& archiveName,
             TStream& archive, ExtractionRun& run, TConsole& console) {
  const RegionLocation region = regions[pass - 1];
  const std::uint32_t counter = PassCounter(pass, bank);
  const bool regionFits = pass == 1 ? region.size > kPass1Lead : region.size != 0;
  if (counter == 0 || !regionFits) return;

  static constexpr int kFolderTexts[] = {msgFolderPass1, msgFolderPass2, msgFolderPass3};
  run.outputFolder = OutputFolderFor(archiveName, Message(kFolderTexts[pass - 1]));
  ForceFolders(run.outputFolder);
  PositionArchiveStream(archive, std::uint64_t{region.offset} + (pass == 1 ? kPass1Lead : 0));

  // The counter is room enough when the tables agree; the list holds whatever the pass really takes, and
  // memory never follows a counter alone.
  std::vector<ExtractionPair> list;
  list.reserve(std::min<std::size_t>(counter, bank.records.size()));
  for (std::uint32_t number = 1; number <= bank.records.size(); ++number) {
    const SampleRecord& r = bank.records[number - 1];
    if (Takes(pass, r)) list.push_back({r.dataOffset, number});
  }
  SortExtractionList(list);
  // The files and lines of a sample are finished by the writer's worker while the next samples are decoded;
  // the pass ends when they all are, and any error comes out in the order the writes would have met it.
  try {
    for (const ExtractionPair& pair : list) {
      const SampleRecord& r = bank.records[pair.record - 1];
      QueueSampleWav({r.id, r.sampleRate, r.codec, r.bitsPerSample, r.channels, r.dataSize}, run.outputFolder,
                     archive, run.buffers, console);
    }
  } catch (...) {
    run.buffers.output.WaitAndRethrow(std::current_exception());
  }
  run.buffers.output.Wait();
}

}  // namespace tarnwell
