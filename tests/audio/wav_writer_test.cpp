/*
 * Tests for the WAV writer, which decodes a sample's coded bytes from an archive stream and writes
 * one WAV file of 16-bit samples with a progress line. Each test runs in a scratch folder, calls
 * WriteSampleWav directly and then reads back the file, the console text and where the archive
 * stream was left. The file is checked as a 46-byte header followed by two 16-bit values per coded
 * byte.
 */
#include "audio/wav_writer.h"

#include <gtest/gtest.h>

#include <random>

#include "audio/adpcm.h"
#include "streams/bytes.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"
#include "support/line_printer.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// What one call of Write leaves behind: the console text, the file's bytes and where the archive
// stream stopped.
struct Written {
  std::string console;
  std::vector<std::uint8_t> file;
  std::int64_t archiveLeftAt = 0;
};

// Writes sample from archive bytes into folder "o/" and returns the console text, the file and where the
// archive stream was left.
Written Write(const WavSample& sample, const std::vector<std::uint8_t>& archiveBytes) {
  test::MakeFolder("o");
  TMemoryStream archive(archiveBytes);
  Written w;
  test::TLinePrinter lines(w.console);
  WavWriter writer(FileOutput(), &lines);
  WriteSampleWav(sample, SampleWavPath("o/", sample.id), 0, archive, writer);
  w.console = test::Portable(w.console);
  w.file = test::ReadFile(SampleWavPath("o/", sample.id));
  w.archiveLeftAt = archive.Position();
  return w;
}

// The same seed always gives the same bytes, so each case can be repeated exactly.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned start) {
  std::mt19937 random(start);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

// Reads the data after the header as little-endian 16-bit values; a trailing odd byte is dropped.
std::vector<std::int16_t> Samples(const std::vector<std::uint8_t>& file) {
  std::vector<std::int16_t> samples;
  for (std::size_t at = kWavHeaderBytes; at + 1 < file.size(); at += 2) {
    samples.push_back(static_cast<std::int16_t>(LoadLE16(file.data() + at)));
  }
  return samples;
}

// The RIFF size is 38 plus the data size, so the file is 8 bytes longer. Ten coded bytes give 40
// data bytes on mono and stereo alike. The byte rate for stereo 16-bit is 22050 × 2 × 2 = 88200.
// The 4-bit and zero-channel cases expect 0 for byte rate and block align, and codec 3 gets a
// header with no data.
TEST(WavWriter, HeaderFields) {
  struct {
    const char* what;
    WavSample sample;
    std::uint32_t riffSize, dataSize, byteRate;
    std::uint16_t blockAlign;
  } const cases[] = {
      {"stereo 16-bit", {1, 22050, 2, 16, 2, 10}, 78, 40, 88200, 4},
      {"mono 16-bit", {1, 22050, 2, 16, 1, 10}, 78, 40, 44100, 2},
      {"4-bit", {1, 22050, 2, 4, 1, 10}, 78, 40, 0, 0},
      {"size 0", {1, 44100, 2, 16, 1, 0}, 38, 0, 88200, 2},
      {"codec 3", {1, 8000, 3, 16, 2, 10}, 38, 0, 32000, 4},
      {"channels 0", {1, 8000, 2, 16, 0, 10}, 78, 40, 0, 0},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    const Written w = Write(c.sample, RandomBytes(10, 1));
    const std::vector<std::uint8_t>& f = w.file;
    ASSERT_EQ(f.size(), 8 + c.riffSize) << c.what;
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
    EXPECT_EQ(LoadLE32(&f[4]), c.riffSize) << c.what;
    EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
    // The fmt chunk is 18 bytes long, and its last field at offset 36 is 0.
    EXPECT_EQ(LoadLE32(&f[16]), 18u);
    EXPECT_EQ(LoadLE16(&f[20]), 1);
    EXPECT_EQ(LoadLE16(&f[22]), c.sample.channels) << c.what;
    EXPECT_EQ(LoadLE32(&f[24]), c.sample.sampleRate) << c.what;
    EXPECT_EQ(LoadLE32(&f[28]), c.byteRate) << c.what;
    EXPECT_EQ(LoadLE16(&f[32]), c.blockAlign) << c.what;
    EXPECT_EQ(LoadLE16(&f[34]), c.sample.bitsPerSample) << c.what;
    EXPECT_EQ(LoadLE16(&f[36]), 0);
    EXPECT_EQ(std::string(f.begin() + 38, f.begin() + 42), "data");
    EXPECT_EQ(LoadLE32(&f[42]), c.dataSize) << c.what;
  }
}

// The status starts at column 60 after at least one space. For example, "Unpacking
// abc/00001A2B.wav" is 26 characters, so 34 spaces follow. A 37-character folder reaches column 60
// and still gets one space. The id is printed as 8 uppercase hex digits, and 6699 becomes
// 00001A2B.
TEST(WavWriter, PathAndProgressLine) {
  struct {
    std::string folder;
    std::uint32_t id;
    std::uint8_t codec;
    std::string line;
  } const cases[] = {
      {"abc/", 6699, 2, "Unpacking abc/00001A2B.wav" + std::string(34, ' ') + "Ok\n"},
      {"abc/", 0xFFFFFFFF, 3, "Unpacking abc/FFFFFFFF.wav" + std::string(34, ' ') + "Unknown data format\n"},
      {std::string(37, 'f') + "/", 0, 2, "Unpacking " + std::string(37, 'f') + "/00000000.wav Ok\n"},
      {std::string(36, 'f') + "/", 0, 2, "Unpacking " + std::string(36, 'f') + "/00000000.wav Ok\n"},
      {std::string(35, 'f') + "/", 0, 2, "Unpacking " + std::string(35, 'f') + "/00000000.wav  Ok\n"},
  };
  for (const auto& c : cases) {
    test::ScratchDir scratch;
    test::MakeFolder(c.folder);
    TMemoryStream archive;
    std::string console;
    test::TLinePrinter lines(console);
    WavWriter writer(FileOutput(), &lines);
    WriteSampleWav({c.id, 8000, c.codec, 16, 1, 0}, SampleWavPath(c.folder, c.id), 0, archive, writer);
    EXPECT_EQ(test::Portable(console), c.line);
    // A sample of an unknown codec still leaves a file.
    EXPECT_TRUE(test::FileExists(SampleWavPath(c.folder, c.id)));
  }
}

// The data is read from where the stream stands, in chunks of 32768 coded bytes with the decoder state carried
// across, and the stream is left right after the sample's data.
TEST(WavWriter, DecodesInChunksFromWhereTheStreamStands) {
  // The sizes 32768 and 32769 sit on and just past one chunk, and 70000 spans three chunks. The
  // expected values come from a single DecodeChunk over all the data, so any reset of the decoder
  // state between chunks would show up.
  for (const std::uint32_t size : {1u, 32768u, 32769u, 70000u}) {
    for (const std::uint8_t channels : {std::uint8_t{1}, std::uint8_t{2}}) {
      test::ScratchDir scratch;
      const std::vector<std::uint8_t> data = RandomBytes(size + 100, size);
      TMemoryStream archive(data);
      // The first 100 bytes belong to something else, so the writer must start where the stream
      // stands, not at 0.
      archive.Seek(100, soFromBeginning);
      AdpcmState state;
      std::vector<std::int16_t> expected(2 * size);
      DecodeChunk(state, std::span(data).subspan(100), channels, expected);

      test::MakeFolder("o");
      WavWriter writer;
      WriteSampleWav({5, 22050, 2, 16, channels, size}, "o/00000005.wav", 0, archive, writer);
      EXPECT_EQ(archive.Position(), 100 + size);
      const std::vector<std::uint8_t> file = test::ReadFile("o/00000005.wav");
      ASSERT_EQ(file.size(), kWavHeaderBytes + 4u * size);
      EXPECT_EQ(Samples(file), expected) << size << " ch " << +channels;
    }
  }
}

TEST(WavWriter, DataTheArchiveLacksDecodesAsZeros) {
  test::ScratchDir scratch;
  const std::vector<std::uint8_t> data = {0x77, 0x77};
  // The sample claims 5 coded bytes but the archive holds only 2, so 10 values are still written.
  const Written w = Write({9, 8000, 2, 16, 1, 5}, data);
  EXPECT_EQ(w.console.substr(w.console.size() - 3), "Ok\n");
  // 0x77 0x77, then three zero bytes: each zero code lowers the index and repeats the last value.
  EXPECT_EQ(Samples(w.file), (std::vector<std::int16_t>{12, 40, 99, 226, 226, 226, 226, 226, 226, 226}));
}

// A sample of another codec gets a header-only file, and its data is read past so that the next sample of a
// pass starts at its own data.
TEST(WavWriter, OtherCodecSkipsItsData) {
  test::ScratchDir scratch;
  const Written w = Write({1, 8000, 3, 16, 1, 40000}, RandomBytes(50000, 3));
  EXPECT_EQ(w.file.size(), kWavHeaderBytes);
  EXPECT_EQ(w.archiveLeftAt, 40000);
  // Even a short archive is read only to its end: the stream stops at 100 of 40000 bytes.
  const Written shortArchive = Write({1, 8000, 0, 16, 1, 40000}, RandomBytes(100, 3));
  EXPECT_EQ(shortArchive.archiveLeftAt, 100);
}

TEST(WavWriter, ReplacesAnExistingFile) {
  test::ScratchDir scratch;
  test::MakeFolder("o");
  test::WriteFile("o/00000001.wav", std::string(5000, 'x'));
  // The old 5000 bytes are gone; the file is only the header plus 4 bytes for one coded byte.
  const Written w = Write({1, 8000, 2, 16, 1, 1}, {0x07});
  EXPECT_EQ(w.file.size(), kWavHeaderBytes + 4);
}

// A file that cannot be created ends the writer with EFCreateError after the line's start; a full disk with
// EWriteError, and the line never says "Ok".
TEST(WavWriter, FailuresAreRaisedAndNeverReportedAsOk) {
  test::ScratchDir scratch;
  TMemoryStream archive(RandomBytes(100, 4));
  std::string console;
  test::TLinePrinter lines(console);
  WavWriter writer(FileOutput(), &lines);
  try {
    WriteSampleWav({1, 8000, 2, 16, 1, 10}, "missing/00000001.wav", 0, archive, writer);
    ADD_FAILURE() << "no error";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file missing/00000001.wav");
  }
  // The start of the line and its padding (30 + 30 = 60 columns) are printed before the create
  // fails, with no status and no line break.
  EXPECT_EQ(console, "Unpacking missing/00000001.wav" + std::string(30, ' '));

  test::MakeFolder("full");
  // Without a device that refuses writes, the write-failure half of this test is skipped.
  if (!test::MakeFullFile("full/00000001.wav")) {
    GTEST_SKIP() << "no device refuses writes on Windows; WavWriterFaults shows failed writes through the seam";
  }
  console.clear();
  EXPECT_THROW(WriteSampleWav({1, 8000, 2, 16, 1, 10}, "full/00000001.wav", 0, archive, writer), EWriteError);
  EXPECT_EQ(console.find("Ok"), std::string::npos);
}

}  // namespace
}  // namespace tarnwell
