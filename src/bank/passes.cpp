/*
 * Decides for each pass whether it runs, where it starts and which records it takes. These
 * decisions use the counters left by table parsing and the region sizes. PassOrder filters with
 * Takes and sorts with SortExtractionList.
 */
#include "bank/passes.h"

#include <algorithm>

#include "bank/output_folder.h"
#include "messages/message_table.h"

namespace tarnwell {
namespace {

std::uint32_t PassCounter(int pass, const BankState& bank) {
  return pass == 1 ? bank.pass1Count : pass == 2 ? bank.pass2Count : bank.pass3Count;
}

bool Takes(int pass, const SampleRecord& r) {
  switch (pass) {
    // Pass 1 also requires no stream source. A non-streamed record named by a stream entry is
    // therefore left out, although pass1Count, counted before the second table, includes it.
    case 1: return r.streamed == 0 && r.streamSource == kSourceNone && r.refId == 0;
    case 2: return r.streamed != 0 && r.streamSource == kSourcePass2;
    default: return r.streamed != 0 && r.streamSource == kSourcePass3;
  }
}

}  // namespace

bool PassRuns(int pass, const BankState& bank, const PassRegions& regions) {
  const RegionLocation region = regions[pass - 1];
  // Example: a pass-1 region of 8 bytes holds only the unread lead, so pass 1 does not run. A
  // 9-byte region is enough.
  const bool regionFits = pass == 1 ? region.size > kPass1Lead : region.size != 0;
  return PassCounter(pass, bank) != 0 && regionFits;
}

std::uint64_t PassStart(int pass, const PassRegions& regions) {
  // Widened to 64 bits so that an offset near the 32-bit limit plus the lead cannot wrap.
  return std::uint64_t{regions[pass - 1].offset} + (pass == 1 ? kPass1Lead : 0);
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

}  // namespace tarnwell
