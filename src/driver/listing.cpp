/*
 * Formats the listing and the names it shares: each sample becomes a row of nine texts, and
 * PrintListing measures every column over the header and all rows before printing any, so the
 * columns line up. Pass folder names come from the message table, and the totals come from SumOf
 * over the archive's samples.
 */
#include "driver/listing.h"

#include <algorithm>
#include <array>
#include <vector>

#include "audio/wav_format.h"
#include "bank/id_selection.h"
#include "driver/human_format.h"
#include "messages/message_table.h"

namespace tarnwell {
namespace {

constexpr std::size_t kColumns = 9;
using Row = std::array<std::string, kColumns>;
// Which columns are numbers, set flush right; the last column (the path) is never padded.
constexpr std::array<bool, kColumns> kFlushRight = {false, false, false, true, true, true, true, true, false};
constexpr std::string_view kGap = "  ";

// A sample that is not decoded shows "-" for frames and duration, and one whose data ends early
// gets its count of missing bytes after its path.
Row RowOf(const SampleEntry& s) {
  const std::optional<double> seconds = s.Seconds();
  return {IdDigits(s.id),
          PassFolderName(s.pass),
          CodecName(s.codec),
          std::to_string(s.sampleRate),
          std::to_string(s.channels),
          s.Decodable() ? std::to_string(s.Frames()) : "-",
          seconds ? FormatDuration(*seconds) : "-",
          FormatBytes(s.codedBytes),
          s.bytesMissing == 0 ? s.path
                              : s.path + "  (cut short: " + std::to_string(s.bytesMissing) + " of " +
                                    std::to_string(s.codedBytes) + " bytes missing)"};
}

}  // namespace

// pass must be 1, 2 or 3, since it indexes the three folder messages; every separator and one
// leading underscore are removed.
std::string PassFolderName(int pass) {
  static constexpr int kFolderTexts[] = {msgFolderPass1, msgFolderPass2, msgFolderPass3};
  std::string name = Message(kFolderTexts[pass - 1]);
  name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '\\' || c == '/'; }), name.end());
  if (!name.empty() && name.front() == '_') name.erase(0, 1);
  return name;
}

std::string CodecName(std::uint8_t codec) {
  return codec == kCodecImaAdpcm ? "IMA ADPCM" : "unknown " + std::to_string(codec);
}

std::string TotalsText(const Totals& totals, bool withArchives) {
  std::string text = withArchives ? Plural(totals.archives, "archive") + ", " : "";
  return text + Plural(totals.samples, "sample") + ", " + FormatDuration(totals.seconds) + ", " +
         FormatBytes(totals.codedBytes) + " coded, " + FormatBytes(totals.wavBytes) + " as WAV files";
}

void PrintListing(const ArchiveReport& archive, TConsole& console) {
  const Totals totals = SumOf(archive);
  if (archive.samples.empty()) {
    console.PrintLn(TotalsText(totals, false));
    return;
  }
  std::vector<Row> rows = {{"ID", "PASS", "CODEC", "RATE", "CH", "FRAMES", "DURATION", "CODED", "PATH"}};
  for (const SampleEntry& sample : archive.samples) rows.push_back(RowOf(sample));
  // Each width is the longest text in its column, header included: a RATE column holding 44100 is
  // 5 wide, so its header prints as " RATE".
  std::array<std::size_t, kColumns> widths{};
  for (const Row& row : rows) {
    for (std::size_t c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string line;
  for (const Row& row : rows) {
    line.clear();
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (c > 0) line += kGap;
      // Widths are maxima, so this subtraction never goes below zero; the path column gets no pad,
      // which leaves no trailing spaces.
      const std::string pad(c + 1 < kColumns ? widths[c] - row[c].size() : 0, ' ');
      line += kFlushRight[c] ? pad + row[c] : row[c] + pad;
    }
    console.PrintLn(line);
  }
  console.PrintLn(TotalsText(totals, false));
}

}  // namespace tarnwell
