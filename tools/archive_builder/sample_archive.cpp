/*
 * Turns a plan of coded samples into archive bytes in two steps. LayOutArchive appends each
 * sample's data to the region of its pass and fills in the table entries that locate it.
 * PackArchive then turns that layout into container entries in a fixed order. AdpcmSample supplies
 * samples by encoding PCM and takes the entry's rate and channels from it.
 */
#include "archive_builder/sample_archive.h"

#include <array>

#include "archive_builder/adpcm_encoder.h"
#include "archive_builder/container.h"

namespace tarnwell::builder {
namespace {

constexpr std::size_t kPass1Lead = 8;
constexpr std::array<const char*, 3> kRegionExtensions = {".srd", ".std", ".scd"};

}  // namespace

ArchiveLayout LayOutArchive(const ArchivePlan& plan) {
  ArchiveLayout layout;
  layout.baseName = plan.baseName;
  // Every pass-1 offset counts these lead bytes, so the first pass-1 sample gets dataOffset 8, not
  // 0.
  layout.regions[0].assign(kPass1Lead, 0);
  for (const PlannedSample& sample : plan.samples) {
    SampleEntrySpec entry = sample.entry;
    // A pass outside 1..3 places no data and adds no stream entry. Its entry still goes into the
    // first table as given.
    if (sample.pass >= 1 && sample.pass <= 3) {
      std::vector<std::uint8_t>& region = layout.regions[sample.pass - 1];
      layout.present[sample.pass - 1] = true;
      const auto offset = static_cast<std::uint32_t>(region.size());
      const auto size = static_cast<std::uint32_t>(sample.data.size());
      region.insert(region.end(), sample.data.begin(), sample.data.end());
      if (sample.pass == 1) {
        entry.dataOffset = offset;
        entry.dataSize = size;
      } else {
        // A non-zero streamed value from the plan is kept; only 0 becomes 1.
        if (entry.streamed == 0) entry.streamed = 1;
        // Regions 2 and 3 have no lead bytes, so their first sample has offset 0.
        layout.streamTable.push_back({entry.id, offset, size, sample.pass == 3});
      }
    }
    layout.sampleTable.push_back(entry);
  }
  return layout;
}

std::vector<std::uint8_t> PackArchive(const ArchiveLayout& layout) {
  std::vector<ContainerEntry> entries;
  // The sample table is always the first entry, even for a plan without samples.
  entries.push_back({layout.baseName + ".aob", BuildSampleTable(layout.sampleTable)});
  if (!layout.streamTable.empty()) {
    entries.push_back({layout.baseName + ".sti", BuildStreamTable(layout.streamTable)});
  }
  for (std::size_t pass = 0; pass < 3; ++pass) {
    // Region 1 holds its lead bytes but is still left out unless some sample of pass 1 marked it
    // present.
    if (layout.present[pass]) entries.push_back({layout.baseName + kRegionExtensions[pass], layout.regions[pass]});
  }
  return BuildContainer(entries);
}

std::vector<std::uint8_t> BuildArchive(const ArchivePlan& plan) { return PackArchive(LayOutArchive(plan)); }

PlannedSample AdpcmSample(std::uint32_t id, int pass, const Pcm& pcm, std::vector<std::int16_t>* decoded) {
  EncodedAudio encoded = EncodeAdpcm(pcm.samples, pcm.channels);
  PlannedSample sample;
  sample.entry.id = id;
  sample.entry.sampleRate = pcm.sampleRate;
  sample.entry.channels = pcm.channels;
  sample.pass = pass;
  sample.data = std::move(encoded.coded);
  // When the PCM had an odd number of samples, decoded holds one sample more than the input.
  if (decoded != nullptr) *decoded = std::move(encoded.decoded);
  return sample;
}

}  // namespace tarnwell::builder
