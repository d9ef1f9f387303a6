/*
 * Prints the run as text lines on the console, one reporter callback at a time, taking the fixed
 * texts from the message table, so the table must be loaded first. A sample's line is begun by
 * SampleStarted with Print and ended by SampleWritten with PrintLn, so the two calls pair.
 * PrintErrorLine ends such an unfinished line before printing an error on its own line.
 */
#include "driver/text_report.h"

#include "driver/human_format.h"
#include "driver/listing.h"
#include "messages/message_table.h"

namespace tarnwell {
namespace {

// The column that a sample's line pads its path to before its result.
constexpr std::size_t kResultColumn = 50;
constexpr const char* kKeptResult = "Kept (file exists)";

std::string PaddedPath(const std::string& path) {
  // A 12-character path gets 38 spaces and reaches column 50; a path of 50 or more characters gets
  // a single space.
  return path + std::string(path.size() < kResultColumn ? kResultColumn - path.size() : 1, ' ');
}

// The result that a test prints for a sample.
std::string TestResult(const SampleEntry& s) {
  // An undecoded sample shows as an unknown format even when bytes are also missing.
  if (!s.decoded) return Message(msgUnknownFormat);
  if (s.bytesMissing == 0) return Message(msgOk);
  // This gives, for example, "Cut short: 100 of 4000 bytes missing".
  return "Cut short: " + std::to_string(s.bytesMissing) + " of " + std::to_string(s.codedBytes) + " bytes missing";
}

}  // namespace

void PrintErrorLine(TConsole& out, const ErrorReport& error) {
  // This ends a sample line that Print left open, so the error starts on its own line.
  if (!out.AtLineStart()) out.PrintLn();
  out.PrintLn(error.kind, ": ", error.message);
}

std::string TestSummary(const RunTally& tally) {
  // The verdicts are indexed 0 whole, 1 cut short, 2 damaged.
  return "Tested " + Plural(tally.archives, "archive") + ", " + Plural(tally.samples, "sample") + ": " +
         std::to_string(tally.verdicts[0]) + " whole, " + std::to_string(tally.verdicts[1]) + " cut short, " +
         std::to_string(tally.verdicts[2]) + " damaged";
}

void TTextReport::RunStarted() {
  out_.PrintLn(Message(msgBanner));
  out_.PrintLn();
}

void TTextReport::ArchiveNotOpened(const ArchiveReport& archive) {
  out_.PrintLn(Message(msgUnableToOpen), archive.name);
}

void TTextReport::ArchiveStarted(const ArchiveReport& archive, const RunTally&) {
  out_.Print(Message(msgProcessing), archive.name);
  // Only kPlain is announced as uncompressed; every other kind that reaches here is announced as
  // compressed.
  out_.PrintLn(Message(archive.kind == ArchiveKind::kPlain ? msgUncompressed : msgCompressed));
  out_.PrintLn();
}

void TTextReport::SampleStarted(const SampleStart& sample) {
  out_.Print(Message(msgUnpacking), PaddedPath(sample.path));
}

void TTextReport::SampleWritten(const SampleEnd& sample, const RunTally&) {
  // A kept file's line says so whatever its decoding; missing bytes add a warning on diagnostics
  // besides.
  out_.PrintLn(sample.kept ? kKeptResult : Message(sample.decoded ? msgOk : msgUnknownFormat));
  if (sample.bytesMissing > 0) {
    diagnostics_.Warn(CutShortWarning(sample.path, sample.bytesMissing, sample.codedBytes));
  }
}

// The sample's line tells that its data was cut short: no warning besides.
void TTextReport::SampleTested(const SampleEntry& entry, const RunTally&) {
  out_.PrintLn("Testing ", PaddedPath(entry.path), TestResult(entry));
}

void TTextReport::ArchiveListed(const ArchiveReport& archive) {
  if (archive.error) {
    // An archive with an error prints the error in place of its listing.
    out_.PrintLn(archive.error->kind, ": ", archive.error->message);
  } else {
    PrintListing(archive, out_);
  }
}

void TTextReport::ArchiveTested(const ArchiveReport& archive) { out_.PrintLn(VerdictLine(archive)); }

void TTextReport::ArchiveFailed(const ArchiveReport& archive) { PrintErrorLine(out_, *archive.error); }

void TTextReport::ArchiveEnded(const ArchiveReport&) { out_.PrintLn(); }

// The archive is not used: the error line is the same with or without an archive at work.
void TTextReport::RunFailed(const ErrorReport& error, const ArchiveReport*) { PrintErrorLine(out_, error); }

void TTextReport::ListEnded(const Totals& totals) { out_.PrintLn("Total: ", TotalsText(totals, true)); }

void TTextReport::TestEnded(const RunTally& tally) { out_.PrintLn(TestSummary(tally)); }

}  // namespace tarnwell
