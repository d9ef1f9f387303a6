#include "bank/passes.h"

#include <algorithm>
#include <vector>

#include "bank/extraction_list.h"
#include "bank/output_folder.h"
#include "platform/folders.h"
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

bool PassRuns(int pass, const BankState& bank, const PassRegions& regions) {
  const RegionLocation region = regions[pass - 1];
  const bool regionFits = pass == 1 ? region.size > kPass1Lead : region.size != 0;
  return PassCounter(pass, bank) != 0 && regionFits;
}

std::vector<ExtractionPair> PassOrder(int pass, const BankState& bank, const PassRegions& regions) {
  std::vector<ExtractionPair> list;
  if (!PassRuns(pass, bank, regions)) return list;
  // The counter is room enough when the tables agree; the list holds whatever the pass really takes, and
  // memory never follows a counter alone.
  list.reserve(std::min<std::size_t>(PassCounter(pass, bank), bank.records.size()));
  for (std::uint32_t number = 1; number <= bank.records.size(); ++number) {
    const SampleRecord& r = bank.records[number - 1];
    if (Takes(pass, r)) list.push_back({r.dataOffset, number});
  }
  SortExtractionList(list);
  return list;
}

std::string PassOutputFolder(int pass, const std::string& archiveName, const std::string& outputRoot) {
  static constexpr int kFolderTexts[] = {msgFolderPass1, msgFolderPass2, msgFolderPass3};
  return outputRoot + OutputFolderFor(archiveName, Message(kFolderTexts[pass - 1]));
}

void RunPass(int pass, const BankState& bank, const PassRegions& regions, const std::string& archiveName,
             TStream& archive, ExtractionRun& run, TConsole& console) {
  if (!PassRuns(pass, bank, regions)) return;
  const std::vector<ExtractionPair> list = PassOrder(pass, bank, regions);
  // With a selection the pass reads only as far as its last chosen sample, and does nothing without one.
  std::size_t end = list.size();
  if (!run.selection.Everything()) {
    while (end > 0 && !run.selection.Selects(bank.records[list[end - 1].record - 1].id)) --end;
    if (end == 0) return;
  }

  run.outputFolder = PassOutputFolder(pass, archiveName, run.outputRoot);
  // A folder that cannot be made shows when the first file is created in it.
  if (run.buffers.options.mode != OutputMode::kTest) MakeFolders(run.outputFolder);
  PositionArchiveStream(archive, std::uint64_t{regions[pass - 1].offset} + (pass == 1 ? kPass1Lead : 0));

  // The files and lines of a sample are finished by the writer's worker while the next samples are decoded;
  // the pass ends when they all are, and any error comes out in the order the writes would have met it.
  try {
    for (std::size_t i = 0; i < end; ++i) {
      const SampleRecord& r = bank.records[list[i].record - 1];
      const WavSample sample{r.id, r.sampleRate, r.codec, r.bitsPerSample, r.channels, r.dataSize};
      if (run.selection.Selects(r.id)) {
        QueueSampleWav(sample, run.outputFolder, archive, run.buffers, console);
      } else {
        SkipSampleWav(sample, archive, run.buffers);
      }
    }
  } catch (...) {
    run.buffers.output.WaitAndRethrow(std::current_exception());
  }
  run.buffers.output.Wait();
}

}  // namespace tarnwell
