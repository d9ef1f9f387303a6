// What a run learns of the archives it works on: every chosen sample as the tables describe it and as
// extraction would write it, how the writer fared with it, and what went wrong with an archive. The listing,
// the JSON document, the test results and the summaries are all made from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/identify.h"
#include "bank/extraction_plan.h"
#include "bank/sample_record.h"

namespace tarnwell {

// What a run does with the archives it finds: extract their samples, list them, or test them.
enum class RunMode { kExtract, kList, kTest };

struct SampleEntry {
  std::uint32_t id = 0;
  int pass = 1;
  std::string name;  // the name a names file gave it, or nothing
  std::string path;  // the file that extraction writes
  std::uint8_t codec = 0;
  std::uint32_t sampleRate = 0;
  std::uint8_t channels = 0;
  std::uint32_t codedBytes = 0;

  // Filled in as the writer finishes the sample (extraction and test), or by a listing that can see the
  // sample's data (bytesChecked).
  bool finished = false;
  bool decoded = false;
  bool bytesChecked = false;
  std::uint64_t bytesMissing = 0;
  bool kept = false;
  std::uint64_t bytesWritten = 0;

  bool Decodable() const;
  // The frames of the file written: each coded byte gives two 16-bit samples, which two channels share; none
  // for a codec that is not decoded.
  std::uint64_t Frames() const;
  // Frames over the sample rate; nothing when the codec is not decoded or the rate is 0.
  std::optional<double> Seconds() const;
  // The size of the file written when every write succeeds: the header and four bytes per coded byte.
  std::uint64_t WavBytes() const;
};

// The chosen samples of plan in the order extraction writes them, each at the place of its key, with the path
// extraction gives it.
std::vector<SampleEntry> PlanSamples(const ExtractionPlan& plan, const BankState& bank);

struct ErrorReport {
  std::string kind;
  std::string message;
  std::string reason;  // the system's words, when it gave any
};

struct ArchiveReport {
  std::string path;  // where the file was found
  std::string name;  // its bare name
  ArchiveKind kind = ArchiveKind::kNone;  // kNone: the file could not be opened
  std::vector<SampleEntry> samples;
  std::size_t finished = 0;  // how many samples the writer has finished
  std::optional<ErrorReport> error;
  std::vector<std::string> cutShort;  // test mode: why the archive is cut short

  enum class Verdict { kWhole, kCutShort, kDamaged };
  Verdict TestVerdict() const;
};

// A test's verdict on archive as one line: "<name>: whole", "<name>: cut short: <why>; <why>" or
// "<name>: damaged: <kind>: <message>[: <reason>]".
std::string VerdictLine(const ArchiveReport& archive);

// The warning for a sample whose data the archive lacked: "<path>: data cut short, N of M bytes missing
// (decoded as zeros)".
std::string CutShortWarning(const std::string& path, std::uint64_t bytesMissing, std::uint32_t codedBytes);

// "1 sample lacks 40 bytes of data", "3 samples lack 1234 bytes of data": why an archive is cut short.
std::string LackingData(std::uint64_t samples, std::uint64_t bytes);

// What the run has done so far: the counts that progress lines and summaries show.
struct RunTally {
  std::uint64_t archives = 0;      // archives opened and identified
  std::uint64_t samples = 0;       // samples the writer finished (extraction) or tested
  std::uint64_t written = 0;       // files written (extraction)
  std::uint64_t kept = 0;          // existing files kept (extraction with -n)
  std::uint64_t failed = 0;        // chosen samples of the archive that an error ended, not finished
  std::uint64_t bytesWritten = 0;  // the sizes of the files written
  std::uint64_t cutShort = 0;      // samples whose data the archive lacked (decoded as zeros)
  std::uint64_t bytesMissing = 0;  // the coded bytes they lacked
  std::uint64_t damaged = 0;       // extraction: archives whose zlib stream was found damaged after their samples,
                                   // and with -k those that an error of their reading ended
  std::uint64_t unwritten = 0;     // extraction with -k: archives that an error of their files ended
  std::uint64_t notOpened = 0;     // files the patterns matched that could not be opened
  std::uint64_t verdicts[3] = {};  // tests: archives whole, cut short, damaged

  // What the progress line is made of. The files are known up front, by number and size; an archive's chosen
  // samples and their coded bytes once its tables have been read.
  std::uint64_t filesFound = 0;        // files that the patterns matched
  std::uint64_t fileBytesFound = 0;    // and their sizes
  std::uint64_t fileBytesReached = 0;  // the sizes of those the run has come to
  std::uint64_t fileBytesPlanned = 0;  // the sizes of the archives whose tables have been read
  std::uint64_t samplesChosen = 0;     // in the archives whose tables have been read
  std::uint64_t codedChosen = 0;       // their coded bytes
  std::uint64_t codedDone = 0;         // the coded bytes of the samples finished (samples)
};

// Sums over samples, archives and a run.
struct Totals {
  std::uint64_t archives = 0;
  std::uint64_t samples = 0;
  std::uint64_t frames = 0;
  double seconds = 0;
  std::uint64_t codedBytes = 0;
  std::uint64_t wavBytes = 0;

  void Add(const SampleEntry& sample);
  void Add(const Totals& other);
};

Totals SumOf(const ArchiveReport& archive);

}  // namespace tarnwell
