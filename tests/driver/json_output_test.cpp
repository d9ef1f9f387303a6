// The JSON document read back by an independent parser (Python's json module): it parses, it says what the
// listing says, file names that are not UTF-8 come back byte for byte, and after an extraction every file it
// names is there with the size it gives.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "archive_builder/compress.h"
#include "archive_builder/sample_archive.h"
#include "support/pattern.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

// Prints, for every sample of the document given, its id, pass folder, codec, rate, channels, frames and path
// (its exact bytes), separated by '|', and the bytes it lacks; for an archive its error and the reason; and with
// an extraction checks each file against the document.
constexpr const char* kReader = R"(import json, os, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'), parse_constant=lambda c: sys.exit('not JSON: ' + c))
def exact(obj, key):
    if key + 'Hex' in obj:
        assert '\ufffd' in obj[key]
        return bytes.fromhex(obj[key + 'Hex'])
    return obj[key].encode('utf-8')
out = sys.stdout.buffer
for archive in doc['archives']:
    assert len(archive['samples']) == archive['totals']['samples']
    for s in archive['samples']:
        frames = '-' if s['frames'] is None else str(s['frames'])
        fields = [s['id'], s['folder'], s['codecName'], str(s['sampleRate']), str(s['channels']), frames]
        out.write('|'.join(fields).encode() + b'|' + exact(s, 'path') + b'\n')
        if s.get('bytesMissing'):
            out.write(('missing %d\n' % s['bytesMissing']).encode())
        if doc['mode'] == 'extract':
            assert os.path.getsize(exact(s, 'path')) == s['bytesWritten'], s
    if 'error' in archive:
        reason = archive['error'].get('reason')
        out.write(('error ' + archive['error']['kind'] + (' (' + reason + ')' if reason else '') + '\n').encode())
out.write(('archives %d samples %d\n' % (doc['totals']['archives'], doc['totals']['samples'])).encode())
)";

std::vector<std::uint8_t> Archive() {
  builder::ArchivePlan plan;
  const auto add = [&](std::uint32_t id, int pass, std::uint8_t channels, std::uint8_t codec) {
    builder::PlannedSample sample;
    sample.entry.id = id;
    sample.entry.channels = channels;
    sample.entry.codec = codec;
    sample.pass = pass;
    sample.data = test::PatternBytes(300, id);
    plan.samples.push_back(sample);
  };
  add(0xA0, 1, 1, 2);
  add(0xB0, 2, 2, 2);
  add(0xC0, 3, 1, 7);
  return builder::BuildArchive(plan);
}

// The listing's rows in the reader's form: its columns stand two or more spaces apart.
std::string RowsOfListing(const std::string& listing) {
  static const std::regex kRow("^([0-9A-F]{8})  +(\\S+)  +(.+?)  +(\\d+)  +(\\d+)  +(\\S+)  +\\S+  +.+?B  +(.*)$");
  std::string rows;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kRow)) continue;
    rows += m[1].str() + "|" + m[2].str() + "|" + m[3].str() + "|" + m[4].str() + "|" + m[5].str() + "|" +
            m[6].str() + "|" + m[7].str() + "\n";
  }
  return rows;
}

test::ProgramResult Read(const std::string& document) {
  return test::RunCommand("python3 reader.py " + document);
}

TEST(JsonOutput, ReadBackItSaysWhatTheListingSays) {
  if (test::OnWindows()) GTEST_SKIP() << "Python and a shell read the document back; Windows names are UTF-16";
  test::ScratchDir scratch;
  test::WriteFile("reader.py", std::string(kReader));
  test::WriteFile("a.awd", Archive());
  test::WriteFile("b\xFF\xFE.awd", Archive());  // a name that is no UTF-8

  const std::string program = test::ShellQuote(TARNWELL_BINARY);
  const test::ProgramResult listing = test::RunCommand(program + " -l '*.awd'");
  ASSERT_EQ(listing.exitCode, 0);
  const test::ProgramResult json = test::RunCommand(program + " --json -l '*.awd' > list.json");
  ASSERT_EQ(json.exitCode, 0);
  const test::ProgramResult read = Read("list.json");
  ASSERT_EQ(read.exitCode, 0) << read.output;
  const std::string rows = RowsOfListing(listing.output);
  EXPECT_EQ(read.output, rows + "archives 2 samples 6\n");
  EXPECT_NE(rows.find("|b\xFF\xFE_streams_std/000000B0.wav\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("000000C0|streams_scd|unknown 7|22050|1|-|a_streams_scd/000000C0.wav\n"), std::string::npos)
      << rows;
}

TEST(JsonOutput, AfterAnExtractionEveryFileIsWhereItSays) {
  if (test::OnWindows()) GTEST_SKIP() << "Python and a shell read the document back; Windows names are UTF-16";
  test::ScratchDir scratch;
  test::WriteFile("reader.py", std::string(kReader));
  test::WriteFile("b\xFF.awd", Archive());
  test::WriteFile("c.awd", Archive());
  test::WriteFile("c_streams_std", "in the way");

  const std::string program = test::ShellQuote(TARNWELL_BINARY);
  const test::ProgramResult json = test::RunCommand(program + " --json -d 'out\xFE' '*.awd' > run.json 2>/dev/null");
  EXPECT_EQ(json.exitCode, 0);
  const test::ProgramResult read = Read("run.json");
  ASSERT_EQ(read.exitCode, 0) << read.output;
  EXPECT_EQ(read.output,
            "000000A0|samples_srd|IMA ADPCM|22050|1|600|out\xFE/b\xFF_samples_srd/000000A0.wav\n"
            "000000B0|streams_std|IMA ADPCM|22050|2|300|out\xFE/b\xFF_streams_std/000000B0.wav\n"
            "000000C0|streams_scd|unknown 7|22050|1|-|out\xFE/b\xFF_streams_scd/000000C0.wav\n"
            "000000A0|samples_srd|IMA ADPCM|22050|1|600|out\xFE/c_samples_srd/000000A0.wav\n"
            "000000B0|streams_std|IMA ADPCM|22050|2|300|out\xFE/c_streams_std/000000B0.wav\n"
            "000000C0|streams_scd|unknown 7|22050|1|-|out\xFE/c_streams_scd/000000C0.wav\n"
            "archives 2 samples 6\n");

  // An extraction that an error ends still gives its whole document, with the error where it happened.
  const test::ProgramResult failed = test::RunCommand(program + " --json '*.awd' > failed.json 2>/dev/null");
  EXPECT_EQ(failed.exitCode, 1);
  const test::ProgramResult readFailed = Read("failed.json");
  ASSERT_EQ(readFailed.exitCode, 0) << readFailed.output;
  EXPECT_EQ(readFailed.output,
            "000000A0|samples_srd|IMA ADPCM|22050|1|600|b\xFF_samples_srd/000000A0.wav\n"
            "000000B0|streams_std|IMA ADPCM|22050|2|300|b\xFF_streams_std/000000B0.wav\n"
            "000000C0|streams_scd|unknown 7|22050|1|-|b\xFF_streams_scd/000000C0.wav\n"
            "000000A0|samples_srd|IMA ADPCM|22050|1|600|c_samples_srd/000000A0.wav\n"
            "error EFCreateError (Not a directory)\n"
            "archives 2 samples 4\n");
}

// What is wrong says why: the bytes a listing sees missing from a plain archive's sample, and zlib's reason for
// a compressed archive found damaged by a test.
TEST(JsonOutput, DamageAndCutsCarryTheirReasons) {
  if (test::OnWindows()) GTEST_SKIP() << "Python and a shell read the document back; Windows names are UTF-16";
  test::ScratchDir scratch;
  test::WriteFile("reader.py", std::string(kReader));
  std::vector<std::uint8_t> cut = Archive();
  cut.resize(cut.size() - 400);  // the last sample, of another codec, and 100 bytes of the one before it
  test::WriteFile("cut.awd", cut);
  std::vector<std::uint8_t> damaged = builder::CompressArchive(Archive());
  damaged.back() ^= 1;  // the Adler-32
  test::WriteFile("damaged.awd.clz", damaged);

  const std::string program = test::ShellQuote(TARNWELL_BINARY);
  EXPECT_EQ(test::RunCommand(program + " --json -l cut.awd > list.json 2>/dev/null").exitCode, 1);
  const test::ProgramResult list = Read("list.json");
  ASSERT_EQ(list.exitCode, 0) << list.output;
  EXPECT_NE(list.output.find("000000B0|streams_std|IMA ADPCM|22050|2|300|cut_streams_std/000000B0.wav\nmissing 100\n"),
            std::string::npos)
      << list.output;

  EXPECT_EQ(test::RunCommand(program + " --json -t damaged.awd.clz > test.json 2>/dev/null").exitCode, 1);
  const test::ProgramResult tested = Read("test.json");
  ASSERT_EQ(tested.exitCode, 0) << tested.output;
  EXPECT_NE(tested.output.find("error EDecompressionError (incorrect data check)\n"), std::string::npos)
      << tested.output;
}

}  // namespace
}  // namespace tarnwell
