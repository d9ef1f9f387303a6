// A plain archive with samples in all three passes, built with the archive builder, and what tarnwell should
// make of it: the console lines and every file's format and samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::test {

struct ExpectedWav {
  std::string path;
  std::uint32_t sampleRate = 0;
  std::uint8_t channels = 0;
  std::vector<std::int16_t> samples;  // empty for a header-only file
};

struct ThreePassArchive {
  std::vector<std::uint8_t> bytes;
  std::vector<ExpectedWav> files;  // in the order they are written
  std::string lines;               // the lines of the sample writer, in order
};

// Pass 1: a tone and a noise burst (its entry with an "EX" tag). Pass 2: a stereo tone, and a mono sweep whose
// streamed record takes the format of a record without data through its refId. Pass 3: a chord, a sample of
// codec 3 whose data is skipped, and a tone after it. The archive is meant to be saved under archiveName,
// which names the output folders.
ThreePassArchive MakeThreePassArchive(const std::string& archiveName);

}  // namespace tarnwell::test
