#include "driver/session.h"

#include <vector>

#include "bank/extraction.h"
#include "bank/extraction_plan.h"
#include "driver/driver.h"
#include "driver/human_format.h"
#include "driver/listing.h"
#include "messages/message_table.h"
#include "platform/folders.h"
#include "platform/system_error.h"

namespace tarnwell {
namespace {

constexpr std::size_t kDrainPiece = 64 * 1024;
// The column that a sample's line pads its path to before its result.
constexpr std::size_t kProgressColumn = 50;
// The result of a sample whose existing file was kept.
constexpr const char* kKeptResult = "Kept (file exists)";

RunMode ModeOf(const CommandLine& line) {
  return line.list ? RunMode::kList : line.test ? RunMode::kTest : RunMode::kExtract;
}

// The folder that the pass folders go in, ending in a separator; empty for the working folder.
std::string OutputRoot(const std::optional<std::string>& outputDir) {
  if (!outputDir) return {};
  return IsPathSeparator(outputDir->back()) ? *outputDir : *outputDir + kPathSeparator;
}

// "<message>: <reason>", or the message alone when the system gave no reason.
std::string WithReason(const std::string& message, const std::string& reason) {
  return reason.empty() ? message : message + ": " + reason;
}

// The result that test mode prints for a sample.
std::string TestResult(const SampleEntry& s) {
  if (!s.decoded) return Message(msgUnknownFormat);
  if (s.bytesMissing == 0) return Message(msgOk);
  return "Cut short: " + std::to_string(s.bytesMissing) + " of " + std::to_string(s.codedBytes) +
         " bytes missing";
}

std::string PaddedPath(const std::string& path) {
  return path + std::string(path.size() < kProgressColumn ? kProgressColumn - path.size() : 1, ' ');
}

}  // namespace

TSession::TSession(const CommandLine& line, TConsole& out, TDiagnostics& diagnostics)
    : line_(line),
      mode_(ModeOf(line)),
      out_(out),
      diagnostics_(diagnostics),
      outputRoot_(OutputRoot(line.outputDir)),
      selection_(line.include, line.exclude) {
  TOutputPlace& place = line.test        ? static_cast<TOutputPlace&>(testOutput_)
                        : line.noClobber ? static_cast<TOutputPlace&>(keepingOutput_)
                                         : FileOutput();
  writer_ = std::make_unique<WavWriter>(place, this);
}

int TSession::Run() {
  if (TextLines()) {
    out_.PrintLn(Message(msgBanner));
    out_.PrintLn();
  }
  // The output folder is made before any work, so that a folder that cannot be made stops the run at once.
  if (mode_ == RunMode::kExtract && line_.outputDir) {
    if (const int code = MakeFolders(*line_.outputDir)) {
      runError_ = ErrorReport{"EFCreateError", "Cannot create folder " + *line_.outputDir, SystemErrorText(code)};
      if (!line_.json) out_.PrintLn(runError_->kind, ": ", runError_->message);
      diagnostics_.Tell(WithReason(runError_->message, runError_->reason));
      exitCode_ = 1;
      Finish();
      return exitCode_;
    }
  }
  for (const std::string& pattern : line_.patterns) {
    TSearchRec match;
    if (FindFirst(pattern, match) == 0) {
      do {
        ProcessMatch(match);
      } while (FindNext(match) == 0);
    } else {
      diagnostics_.Warn("no file matches " + pattern);
    }
    FindClose(match);
  }
  Finish();
  return exitCode_;
}

void TSession::ProcessMatch(const TSearchRec& match) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(match.Path, fmOpenRead | fmShareDenyNone);
  } catch (const EFOpenError& error) {
    if (!line_.json) {
      diagnostics_.ClearProgress();
      out_.PrintLn(Message(msgUnableToOpen), match.Name);
    }
    if (!error.Reason().empty()) diagnostics_.Tell(match.Path + ": " + error.Reason());
    if (line_.json) {
      ArchiveReport report;
      report.path = match.Path;
      report.name = match.Name;
      report.error = ErrorReport{error.Kind(), Message(msgUnableToOpen) + match.Name, error.Reason()};
      reports_.push_back(std::move(report));
    }
    return;
  }
  std::array<std::uint8_t, kIdentifyBytes> head{};
  file->Read(head.data(), head.size());
  const ArchiveKind kind = IdentifyArchive(head);
  if (kind == ArchiveKind::kNone) return;
  ProcessArchive(match, kind, std::move(file));
}

void TSession::ProcessArchive(const TSearchRec& match, ArchiveKind kind, std::unique_ptr<TFileStream> file) {
  current_ = ArchiveReport{};
  current_.path = match.Path;
  current_.name = match.Name;
  current_.kind = kind;
  inArchive_ = true;
  ++archivesSeen_;
  if (TextLines()) {
    out_.Print(Message(msgProcessing), match.Name);
    out_.PrintLn(Message(kind == ArchiveKind::kPlain ? msgUncompressed : msgCompressed));
    out_.PrintLn();
  }
  ShowProgress();

  ArchiveStreams streams;
  try {
    streams = OpenArchiveStreams(match, kind, std::move(file));
    Work(match, *streams.archiveStream, streams.inflater);
  } catch (const Exception& error) {
    // An extraction ends here; a listing or a test notes the error and goes on with the next archive.
    if (mode_ == RunMode::kExtract) throw;
    current_.error = ErrorReport{error.Kind(), error.Message(), error.Reason()};
  } catch (const std::bad_alloc&) {
    if (mode_ == RunMode::kExtract) throw;
    const EOutOfMemory error;
    current_.error = ErrorReport{error.Kind(), error.Message(), {}};
  }
  // The decompressing stream does not touch its source when it goes, so the window may go first.
  streams.wrapper.reset();
  CloseArchive();
  if (TextLines()) out_.PrintLn();
  streams.archiveStream.reset();
  StoreReport();
}

void TSession::Work(const TSearchRec& match, TStream& stream, TDecompressionStream* inflater) {
  const ArchiveContents contents = ReadArchiveContents(stream, match.Name);
  const ExtractionPlan plan = PlanExtraction(contents.bank, contents.regions, match.Name, outputRoot_, selection_);
  // A plain extraction prints as it goes and keeps nothing of its samples.
  if (mode_ != RunMode::kExtract || line_.json || line_.quiet) current_.samples = PlanSamples(plan, contents.bank);
  if (mode_ == RunMode::kList) return;
  RunPlan(plan, contents.bank, stream, *writer_);
  if (mode_ == RunMode::kTest) CheckWhole(match, contents.directory, stream, inflater);
}

void TSession::CheckWhole(const TSearchRec& match, const Directory& directory, TStream& stream,
                          TDecompressionStream* inflater) {
  std::uint64_t lacking = 0, missing = 0;
  for (const SampleEntry& sample : current_.samples) {
    if (sample.bytesMissing == 0) continue;
    ++lacking;
    missing += sample.bytesMissing;
  }
  if (lacking > 0) {
    current_.cutShort.push_back(Plural(lacking, "sample") + (lacking == 1 ? " lacks " : " lack ") +
                                std::to_string(missing) + " bytes of data");
  }
  // A compressed archive is read to the end of its zlib stream, where its checksum is checked; a plain one ends
  // with its file.
  std::uint64_t contentEnd = static_cast<std::uint64_t>(match.Size);
  if (inflater != nullptr) {
    std::vector<std::uint8_t> piece(kDrainPiece);
    while (stream.Read(piece.data(), piece.size()) > 0) {
    }
    contentEnd = static_cast<std::uint64_t>(stream.Position());
  }
  std::uint64_t pastEnd = 0;
  for (std::uint32_t number = 1; number <= directory.entryCount; ++number) {
    if (std::uint64_t{directory.Offset(number)} + directory.Size(number) > contentEnd) ++pastEnd;
  }
  if (pastEnd > 0) {
    current_.cutShort.push_back(Plural(pastEnd, "directory entry", "directory entries") + " past the end of the data");
  }
  if (inflater != nullptr && !inflater->ReachedStreamEnd()) {
    current_.cutShort.push_back("the compressed data stops before the end of its zlib stream");
  }
}

void TSession::CloseArchive() {
  if (mode_ == RunMode::kList) {
    totals_.Add(SumOf(current_));
    if (current_.error) {
      exitCode_ = 1;
      if (!line_.json) out_.PrintLn(current_.error->kind, ": ", current_.error->message);
      if (!current_.error->reason.empty()) {
        diagnostics_.Tell(current_.name + ": " + WithReason(current_.error->message, current_.error->reason));
      }
    } else if (!line_.json) {
      PrintListing(current_, out_);
    }
  } else if (mode_ == RunMode::kTest) {
    const ArchiveReport::Verdict verdict = current_.TestVerdict();
    ++verdicts_[static_cast<int>(verdict)];
    if (verdict != ArchiveReport::Verdict::kWhole) exitCode_ = 1;
    std::string text = current_.name + ": ";
    if (verdict == ArchiveReport::Verdict::kWhole) {
      text += "whole";
    } else if (verdict == ArchiveReport::Verdict::kDamaged) {
      text += "damaged: " + current_.error->kind + ": " + current_.error->message;
      if (!current_.error->reason.empty()) text += ": " + current_.error->reason;
    } else {
      text += "cut short: ";
      for (std::size_t i = 0; i < current_.cutShort.size(); ++i) text += (i > 0 ? "; " : "") + current_.cutShort[i];
    }
    // Quiet, a test names only the archives that are not whole.
    if (!line_.json && (!line_.quiet || verdict != ArchiveReport::Verdict::kWhole)) {
      diagnostics_.ClearProgress();
      out_.PrintLn(text);
    }
  }
}

void TSession::StoreReport() {
  inArchive_ = false;
  if (line_.json) reports_.push_back(std::move(current_));
}

int TSession::EndWithError(const Exception& error) {
  diagnostics_.ClearProgress();
  if (!line_.json) {
    if (!out_.AtLineStart()) out_.PrintLn();
    out_.PrintLn(error.Kind(), ": ", error.Message());
  }
  const std::string detail = WithReason(error.Message(), error.Reason());
  if (inArchive_) {
    diagnostics_.Tell(current_.name + ": " + detail);
    current_.error = ErrorReport{error.Kind(), error.Message(), error.Reason()};
    failed_ += current_.samples.size() - current_.finished;
    StoreReport();
  } else {
    diagnostics_.Tell(detail);
    runError_ = ErrorReport{error.Kind(), error.Message(), error.Reason()};
  }
  exitCode_ = 1;
  Finish();
  return exitCode_;
}

void TSession::Finish() {
  diagnostics_.ClearProgress();
  if (line_.json) {
    PrintLines(out_, JsonReport(mode_, line_.outputDir, reports_, runError_));
    return;
  }
  if (mode_ == RunMode::kList) {
    totals_.archives = archivesSeen_;
    out_.PrintLn("Total: ", TotalsText(totals_, true));
  } else if (mode_ == RunMode::kTest) {
    out_.PrintLn("Tested ", Plural(archivesSeen_, "archive"), ", ", Plural(samplesDone_, "sample"), ": ",
                 std::to_string(verdicts_[0]), " whole, ", std::to_string(verdicts_[1]), " cut short, ",
                 std::to_string(verdicts_[2]), " damaged");
  } else if (line_.quiet) {
    out_.PrintLn(Plural(archivesSeen_, "archive"), ": ", Plural(written_, "sample"), " written, ",
                 std::to_string(keptFiles_), " kept, ", std::to_string(failed_), " failed, in ",
                 line_.outputDir ? *line_.outputDir : std::string("the working folder"));
  }
}

void TSession::SampleStarted(const SampleStart& sample) {
  if (mode_ == RunMode::kExtract && TextLines()) out_.Print(Message(msgUnpacking), PaddedPath(sample.path));
}

void TSession::SampleEnded(const SampleEnd& report) {
  if (mode_ == RunMode::kExtract && TextLines()) {
    out_.PrintLn(report.kept ? kKeptResult : Message(report.decoded ? msgOk : msgUnknownFormat));
  }
  const std::uint64_t bytesWritten = mode_ == RunMode::kTest ? 0 : report.fileBytes;
  ++samplesDone_;
  bytesWritten_ += bytesWritten;
  if (report.kept) {
    ++keptFiles_;
  } else if (mode_ == RunMode::kExtract) {
    ++written_;
  }
  if (inArchive_ && report.key < current_.samples.size()) {
    ++current_.finished;
    SampleEntry& sample = current_.samples[report.key];
    sample.finished = true;
    sample.decoded = report.decoded;
    sample.bytesMissing = report.bytesMissing;
    sample.kept = report.kept;
    sample.bytesWritten = bytesWritten;
    if (mode_ == RunMode::kTest && TextLines()) {
      out_.PrintLn("Testing ", PaddedPath(sample.path), TestResult(sample));
      return;
    }
  }
  if (report.bytesMissing > 0) {
    diagnostics_.Warn(report.path + ": data cut short, " + std::to_string(report.bytesMissing) + " of " +
                      std::to_string(report.codedBytes) + " bytes missing (decoded as zeros)");
  }
  if (line_.quiet) ShowProgress();
}

void TSession::ShowProgress() {
  if (!line_.quiet) return;
  std::string text = Plural(archivesSeen_, "archive") + ", " + Plural(samplesDone_, "sample");
  text += mode_ == RunMode::kTest ? " tested" : ", " + FormatBytes(bytesWritten_) + " written";
  diagnostics_.Progress(text);
}

}  // namespace tarnwell
