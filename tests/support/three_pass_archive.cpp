/*
 * Builds an archive with coded samples in each of three passes and records what extraction should
 * produce: each file's path, rate, channels and samples, plus the console lines. Each add puts a
 * planned sample into the archive plan and a matching expectation into the result, in writing
 * order.
 */
#include "support/three_pass_archive.h"

#include "archive_builder/sample_archive.h"
#include "archive_builder/synth.h"

namespace tarnwell::test {

ThreePassArchive MakeThreePassArchive(const std::string& archiveName) {
  using namespace builder;
  // The text before the first dot names the folders, so "bank.arc" gives bank_samples_srd/ and the
  // others.
  const std::string prefix = archiveName.substr(0, archiveName.find('.'));
  const std::string folders[] = {prefix + "_samples_srd/", prefix + "_streams_std/", prefix + "_streams_scd/"};
  ThreePassArchive archive;
  ArchivePlan plan;
  // Adds a coded sample and what is expected of it; rate and channels as the file's header will give them.
  const auto add = [&](std::uint32_t id, int pass, const Pcm& pcm, std::uint32_t rate, std::uint8_t channels) {
    ExpectedWav expected;
    // AdpcmSample fills in the expected samples through the pointer it is given.
    plan.samples.push_back(AdpcmSample(id, pass, pcm, &expected.samples));
    static constexpr char kDigits[] = "0123456789ABCDEF";
    expected.path = folders[pass - 1];
    // Eight upper-case hex digits, so id 0x10 gives 00000010.wav.
    for (int shift = 28; shift >= 0; shift -= 4) expected.path += kDigits[(id >> shift) & 15];
    expected.path += ".wav";
    expected.sampleRate = rate;
    expected.channels = channels;
    archive.files.push_back(std::move(expected));
    // The pointer is valid only until the next push_back; each caller uses it before adding again.
    return &plan.samples.back();
  };

  add(0x10, 1, Tone({440, 0, 0.6, 0.2, 22050}), 22050, 1);
  PlannedSample* noise = add(0x11, 1, NoiseBursts(0.3, 11025, 4), 11025, 1);
  noise->entry.tagged = true;
  noise->entry.extension = {1, 2, 3, 4, 5, 6, 7};

  add(0x20, 2, Stereo(Tone({330, 0, 0.5, 0.1, 44100}), Tone({200, 2000, 0.5, 0.1, 44100})), 44100, 2);
  PlannedSample* borrowed = add(0x21, 2, Tone({100, 3000, 0.7, 0.25, 8000}), 16000, 1);
  // The entry's own rate is 8000, but the file should have the 16000 Hz of the record that refId
  // names.
  borrowed->entry.sampleRate = 8000;
  borrowed->entry.refId = 0x40;
  PlannedSample format;  // streamed but never located: a format that others name, written by no pass
  // Pass 0 and no expectation, so the record gives the format to 0x21 and is not written as a
  // file.
  format.pass = 0;
  format.entry.id = 0x40;
  format.entry.streamed = 1;
  format.entry.sampleRate = 16000;
  format.entry.channels = 1;
  plan.samples.push_back(format);

  add(0x30, 3, Chord({220, 275, 330}, 0.2, 22050), 22050, 1);
  PlannedSample* other = add(0x31, 3, NoiseBursts(0.05, 22050, 5), 22050, 1);
  other->entry.codec = 3;
  // The codec 3 data is skipped, so its file is expected to hold a header only.
  archive.files.back().samples.clear();
  add(0x32, 3, Tone({880, 0, 0.3, 0.1, 22050}), 22050, 1);

  archive.bytes = BuildArchive(plan);
  for (const ExpectedWav& file : archive.files) {
    const std::string result = file.path.find("00000031") != std::string::npos ? "Unknown data format" : "Ok";
    // Pads each path to 50 columns, as the sample writer prints it: a 29-character path gets 21
    // spaces.
    archive.lines += "Unpacking " + file.path + std::string(50 - file.path.size(), ' ') + result + "\n";
  }
  return archive;
}

}  // namespace tarnwell::test
