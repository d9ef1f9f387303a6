/*
 * Builds the --json document with an ordered_json, so members appear in the order they are set.
 * TJsonReport copies each archive's report as it ends, fails or cannot be opened. At the end of
 * the mode, JsonReport turns each copy into an object through ArchiveObject and SampleObject. It
 * adds each counted archive's totals into the run's totals. Every byte string passes through
 * PutText, which checks it with Utf8SequenceLength. TJsonReport's sample hooks only warn on the
 * diagnostics stream, so standard output holds nothing but the document.
 */
#include "driver/json_report.h"

#include <nlohmann/json.hpp>

#include "bank/id_selection.h"
#include "driver/listing.h"

namespace tarnwell {
namespace {

using Json = nlohmann::ordered_json;

// The length of the valid UTF-8 sequence at the start of text, or 0 when it does not start with one.
std::size_t Utf8SequenceLength(std::string_view text) {
  // The lead byte picks the sequence length and narrows the range of the second byte. Every later
  // byte must be a continuation byte from 0x80 to 0xBF. The caller must pass non-empty text; both
  // loops check that first.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    // Leads 0x80 to 0xC1 are continuation bytes or overlong two-byte leads. Leads above 0xF4
    // cannot start any sequence.
    return 0;
  }
  // The size check comes before any further byte is read, so a sequence cut off at the end of the
  // text returns 0 and reads nothing beyond it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string Utf8Lossy(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    // Each invalid byte gets its own replacement, and the scan moves on by one byte. A valid
    // sequence right after a bad byte is then kept: 0xFF followed by 'a' gives U+FFFD then 'a'.
    out += length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(0, length);
    text.remove_prefix(length == 0 ? 1 : length);
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // The high nibble comes first, then the low one, so the byte 0xC3 becomes "c3".
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// Puts a byte string under key; see the header for what happens to one that is not valid UTF-8.
void PutText(Json& object, const std::string& key, std::string_view bytes) {
  // Valid text is stored alone. Other text gets the lossy form under key and its exact bytes under
  // key + "Hex".
  if (IsValidUtf8(bytes)) {
    object[key] = std::string(bytes);
  } else {
    object[key] = Utf8Lossy(bytes);
    object[key + "Hex"] = Hex(bytes);
  }
}

Json OptionalNumber(std::optional<double> value) { return value ? Json(*value) : Json(nullptr); }

// The order of the tests matters. A kept file in extraction reports "kept" even if its codec is
// unknown. An unknown codec comes before the test's check for missing bytes.
const char* Outcome(RunMode mode, const SampleEntry& s) {
  if (mode == RunMode::kExtract && s.kept) return "kept";
  if (!s.decoded) return "unknown codec";
  if (mode == RunMode::kTest) return s.bytesMissing > 0 ? "cut short" : "ok";
  return "written";
}

Json SampleObject(RunMode mode, const SampleEntry& s) {
  Json sample = Json::object();
  sample["id"] = IdDigits(s.id);
  if (!s.name.empty()) PutText(sample, "name", s.name);
  sample["pass"] = s.pass;
  sample["folder"] = PassFolderName(s.pass);
  sample["codec"] = s.codec;
  sample["codecName"] = CodecName(s.codec);
  sample["sampleRate"] = s.sampleRate;
  sample["channels"] = s.channels;
  // Frames are null when the codec cannot be decoded; seconds use the same null for a missing
  // value.
  sample["frames"] = s.Decodable() ? Json(s.Frames()) : Json(nullptr);
  sample["seconds"] = OptionalNumber(s.Seconds());
  sample["codedBytes"] = s.codedBytes;
  sample["wavBytes"] = s.WavBytes();
  PutText(sample, "path", s.path);
  // A listing stops here, with no outcome, because it neither writes nor decodes.
  if (mode == RunMode::kList) {
    // What a listing sees of the data: only in a plain archive, whose size tells where the data ends.
    sample["bytesMissing"] = s.bytesChecked ? Json(s.bytesMissing) : Json(nullptr);
    return sample;
  }
  sample["outcome"] = Outcome(mode, s);
  sample["bytesMissing"] = s.bytesMissing;
  if (mode == RunMode::kExtract) {
    sample["kept"] = s.kept;
    sample["bytesWritten"] = s.bytesWritten;
  }
  return sample;
}

Json TotalsObject(const Totals& totals, bool withArchives) {
  Json object = Json::object();
  if (withArchives) object["archives"] = totals.archives;
  object["samples"] = totals.samples;
  object["frames"] = totals.frames;
  object["seconds"] = totals.seconds;
  object["codedBytes"] = totals.codedBytes;
  object["wavBytes"] = totals.wavBytes;
  return object;
}

Json ErrorObject(const ErrorReport& report) {
  Json error = Json::object();
  error["kind"] = report.kind;
  PutText(error, "message", report.message);
  if (!report.reason.empty()) PutText(error, "reason", report.reason);
  return error;
}

const char* KindName(ArchiveKind kind) {
  return kind == ArchiveKind::kPlain ? "plain" : kind == ArchiveKind::kCompressed ? "compressed" : nullptr;
}

Json ArchiveObject(RunMode mode, const ArchiveReport& archive, Totals& runTotals) {
  Json object = Json::object();
  PutText(object, "path", archive.path);
  PutText(object, "name", archive.name);
  const char* kind = KindName(archive.kind);
  object["kind"] = kind ? Json(kind) : Json(nullptr);
  Json samples = Json::array();
  Totals totals;
  // Extraction and test tell of the samples they finished; the listing of every sample.
  for (const SampleEntry& sample : archive.samples) {
    // Samples left unfinished by an error are left out of both the array and the totals.
    if (mode != RunMode::kList && !sample.finished) continue;
    samples.push_back(SampleObject(mode, sample));
    totals.Add(sample);
  }
  object["samples"] = std::move(samples);
  object["totals"] = TotalsObject(totals, false);
  // An archive of kind kNone is still listed, with a null kind, but adds nothing to the run's
  // totals or archive count.
  if (archive.kind != ArchiveKind::kNone) {
    totals.archives = 1;
    runTotals.Add(totals);
  }
  if (mode == RunMode::kList && archive.kind != ArchiveKind::kNone) {
    Json problems = Json::array();
    // Problem texts get the lossy form only, with no Hex member.
    for (const std::string& problem : archive.cutShort) problems.push_back(Utf8Lossy(problem));
    object["problems"] = std::move(problems);
  }
  if (mode == RunMode::kTest && archive.kind != ArchiveKind::kNone) {
    static constexpr const char* kVerdicts[] = {"whole", "cut short", "damaged"};
    // The verdict's enumerator indexes kVerdicts, so the enumerators must stay in this order.
    object["verdict"] = kVerdicts[static_cast<int>(archive.TestVerdict())];
    Json problems = Json::array();
    for (const std::string& problem : archive.cutShort) problems.push_back(Utf8Lossy(problem));
    object["problems"] = std::move(problems);
  }
  if (archive.error) object["error"] = ErrorObject(*archive.error);
  return object;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string JsonReport(RunMode mode, const std::optional<std::string>& outputDir,
                       const std::vector<ArchiveReport>& archives, const std::optional<ErrorReport>& runError) {
  // RunMode indexes kModes in the same way: extract, list, test.
  static constexpr const char* kModes[] = {"extract", "list", "test"};
  Json document = Json::object();
  document["mode"] = kModes[static_cast<int>(mode)];
  if (outputDir) {
    PutText(document, "outputDir", *outputDir);
  } else {
    document["outputDir"] = nullptr;
  }
  Json list = Json::array();
  Totals runTotals;
  for (const ArchiveReport& archive : archives) list.push_back(ArchiveObject(mode, archive, runTotals));
  document["archives"] = std::move(list);
  document["totals"] = TotalsObject(runTotals, true);
  if (runError) document["error"] = ErrorObject(*runError);
  // ASCII throughout (every other character as \uXXXX, surrogate pairs above U+FFFF): a reader that takes a
  // program's output in its console's code page, such as Windows PowerShell 5.1, reads it right in any.
  return document.dump(2, ' ', true) + "\n";
}

// Only a sample cut short is told here, as a warning on standard error. The sample itself reaches
// the document through its archive's report.
void TJsonReport::SampleWritten(const SampleEnd& sample, const RunTally&) {
  if (sample.bytesMissing > 0) {
    diagnostics_.Warn(CutShortWarning(sample.path, sample.bytesMissing, sample.codedBytes));
  }
}

void TJsonReport::SampleTested(const SampleEntry& entry, const RunTally&) {
  if (entry.bytesMissing > 0) diagnostics_.Warn(CutShortWarning(entry.path, entry.bytesMissing, entry.codedBytes));
}

// With an archive, its failed report joins the list like an ended one. Without one, the error
// belongs to the run and goes under the top-level "error".
void TJsonReport::RunFailed(const ErrorReport& error, const ArchiveReport* archive) {
  if (archive != nullptr) {
    archives_.push_back(*archive);
  } else {
    runError_ = error;
  }
}

// Called from each mode's end hook, so the document is printed once, after every archive.
void TJsonReport::Print() { PrintLines(out_, JsonReport(mode_, outputDir_, archives_, runError_)); }

}  // namespace tarnwell
