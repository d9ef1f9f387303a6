// Whole archives from a list of samples: the builder places each sample's coded data in the region of its pass,
// fills in the tables that locate it and packs everything into a plain container.
//
// Layout: entries "<base>.aob" (first table), "<base>.sti" (second table, when a sample is streamed) and
// "<base>.srd", "<base>.std", "<base>.scd" (the regions of passes 1, 2 and 3, each when it holds data). The
// region of pass 1 starts with 8 lead bytes. Within a region the samples follow one another in plan order, and
// a sample's dataOffset is where its data starts in its region, so every pass writes its samples in plan order.
// Tests that need other layouts build the tables and container themselves (bank_tables.h, container.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_builder/bank_tables.h"
#include "archive_builder/synth.h"

namespace tarnwell::builder {

struct PlannedSample {
  // The first table's entry. For pass 1 its dataOffset and dataSize are set from the placement; for passes 2
  // and 3 streamed is made non-zero and a stream entry locates the data, while dataOffset and dataSize stay as
  // given.
  SampleEntrySpec entry;
  int pass = 1;                    // 1, 2 or 3; 0 for a record without data (a format for others to name)
  std::vector<std::uint8_t> data;  // the coded bytes
};

struct ArchivePlan {
  std::string baseName = "bank";
  std::vector<PlannedSample> samples;
};

// The parts of an archive before they are packed: tests may change any of them (reorder the stream entries,
// change offsets, sizes, tags or bit 31, add or drop region bytes) and pack the result.
struct ArchiveLayout {
  std::string baseName = "bank";
  std::vector<SampleEntrySpec> sampleTable;
  std::vector<StreamEntrySpec> streamTable;  // the ".sti" entry is packed when this is not empty
  // The data of ".srd" (with its 8 lead bytes), ".std" and ".scd"; a region is packed when marked present.
  std::array<std::vector<std::uint8_t>, 3> regions;
  std::array<bool, 3> present{};
};

ArchiveLayout LayOutArchive(const ArchivePlan& plan);
std::vector<std::uint8_t> PackArchive(const ArchiveLayout& layout);
// PackArchive(LayOutArchive(plan)).
std::vector<std::uint8_t> BuildArchive(const ArchivePlan& plan);

// A sample of pass with id holding pcm coded as IMA ADPCM, its entry's rate and channels taken from pcm. What
// the decoder will make of it goes to decoded when given.
PlannedSample AdpcmSample(std::uint32_t id, int pass, const Pcm& pcm, std::vector<std::int16_t>* decoded = nullptr);

}  // namespace tarnwell::builder
