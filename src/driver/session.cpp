/*
 * Drives one run over the files that the patterns match. Run searches every pattern first, lets
 * the runner refuse the file count, then walks each search's matches through ProcessMatch, which
 * opens and identifies the file, and ProcessArchive, which reads the contents, plans the
 * extraction and hands an ArchiveWork to the runner. The reporter hears of each step, and
 * diagnostics takes warnings and error lines. exitCode_ gathers 1 from strict shortfalls and
 * failures and 2 from a refusal, and Finish keeps the larger of it and the runner's code. current_
 * and inArchive_ hold the archive at work, so that EndWithError can attach a run-ending error to
 * it.
 */
#include "driver/session.h"

#include <array>

#include "archive/compressed_archive.h"
#include "bank/archive_contents.h"
#include "bank/extraction_plan.h"
#include "messages/message_table.h"
#include "platform/folders.h"
#include "platform/system_error.h"
#include "streams/buffered_stream.h"

namespace tarnwell {
namespace {

// "<message>: <reason>", or the message alone when the system gave no reason.
std::string WithReason(const std::string& message, const std::string& reason) {
  // WithReason("cannot read x", "access denied") gives "cannot read x: access denied"; with an
  // empty reason it gives "cannot read x".
  return reason.empty() ? message : message + ": " + reason;
}

// Copies the exception's kind, message and reason into the plain report that reporters and archive
// reports keep.
ErrorReport ReportOf(const Exception& error) { return {error.Kind(), error.Message(), error.Reason()}; }

}  // namespace

ArchiveStreams OpenArchiveStreams(const std::string& path, std::int64_t size, ArchiveKind kind,
                                  std::unique_ptr<TFileStream> file) {
  ArchiveStreams streams;
  if (kind == ArchiveKind::kCompressed) {
    // The identification handle is closed first, because a compressed archive is read through the
    // file opened afresh by OpenCompressedArchive.
    file.reset();
    CompressedArchive layers = OpenCompressedArchive(path, size);
    streams.window = std::move(layers.window);
    // A raw pointer to the object that archiveStream owns, so it is valid only while archiveStream
    // lives.
    streams.inflater = layers.content.get();
    streams.archiveStream = std::move(layers.content);
  } else {
    // The file is read in large pieces: the samples of a pass are read one after another from where it stands.
    file->Seek(0, soFromBeginning);
    streams.archiveStream = std::make_unique<TBufferedStream>(std::move(file));
  }
  return streams;
}

TSession::TSession(TRunner& runner, TReporter& reporter, TDiagnostics& diagnostics, SessionOptions options)
    : runner_(runner), reporter_(reporter), diagnostics_(diagnostics), options_(std::move(options)) {}

void TSession::Shortfall(const std::string& warning) {
  diagnostics_.Warn(warning);
  // A run that is not strict only warns, and its exit code stays as it was.
  if (options_.strictExit) exitCode_ = 1;
}

// A pattern that matched no file. A folder given as it stands matches none without -r: the hint says what finds
// its files.
std::string TSession::NoMatchWarning(const std::string& pattern) const {
  // The folder hint is given only without -r, for a non-empty pattern that names an existing
  // folder; every other case gets the plain warning.
  if (options_.recursive || pattern.empty() || !FolderExists(pattern)) return "no file matches " + pattern;
  // "game/" and a drive ("D:") name their folder as they stand; a bare name is followed by a separator.
  const bool folderPart = FolderPartLength(pattern) == pattern.size();
  const std::string inside = folderPart ? pattern + "*" : pattern + kPathSeparator + "*";
  return pattern + " is a folder: use -r for every file in it and below it, or " + inside + " for the files in it";
}

int TSession::Run(const std::vector<std::string>& patterns) {
  reporter_.RunStarted();
  // A failed preparation ends the run before any search: the reporter hears of it with no archive,
  // and diagnostics gets it with its reason.
  if (const std::optional<ErrorReport> error = runner_.Prepare()) {
    reporter_.RunFailed(*error, nullptr);
    diagnostics_.Tell(WithReason(error->message, error->reason));
    exitCode_ = 1;
    return Finish();
  }
  RunTally& tally = runner_.Tally();
  // There is one search record and one match flag per pattern, kept until the second loop, so
  // every search is made before any file is opened.
  std::vector<TSearchRec> searches(patterns.size());
  std::vector<bool> matched(patterns.size());
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const SearchScope scope = options_.recursive ? SearchScope::kTree : SearchScope::kFolder;
    // FindFirst returns 0 on a match, and found lists the files the search gathered, which fills
    // the tally of files and bytes up front.
    matched[i] = FindFirst(patterns[i], searches[i], scope) == 0;
    for (const TFoundFile& file : searches[i].found) {
      ++tally.filesFound;
      tally.fileBytesFound += static_cast<std::uint64_t>(file.size);
    }
  }
  // The runner sees the total count before any archive is opened; a refusal gives exit code 2 and
  // skips every match.
  if (const std::optional<std::string> refusal = runner_.RefusesFiles(tally.filesFound)) {
    diagnostics_.Tell(*refusal);
    exitCode_ = 2;
    return Finish();
  }
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    TSearchRec& search = searches[i];
    // Folders the search could not read are shortfalls whether or not the pattern matched.
    for (const auto& [folder, code] : search.unreadable) {
      Shortfall("cannot read folder " + folder + ": " + SystemErrorText(code));
    }
    if (matched[i]) {
      // The first match is already in search from FindFirst, so it is processed before FindNext
      // advances.
      do {
        ProcessMatch(search);
      } while (FindNext(search) == 0);
    } else {
      Shortfall(NoMatchWarning(patterns[i]));
    }
    FindClose(search);
  }
  // A selection can fail for choosing nothing only when it is narrower than everything and at
  // least one archive was worked on; chosen_ sums plan.chosen over every archive.
  if (!options_.selection.Everything() && runner_.Tally().archives > 0 && chosen_ == 0) {
    Shortfall("no sample matches the selection of ids");
  }
  return Finish();
}

void TSession::ProcessMatch(const TSearchRec& match) {
  // This counts every match reached, including those that fail to open or are not archives.
  runner_.Tally().fileBytesReached += static_cast<std::uint64_t>(match.Size);
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(match.Path, fmOpenRead | fmShareDenyNone);
  } catch (const EFOpenError& error) {
    ArchiveReport report;
    report.path = match.Path;
    report.name = match.Name;
    // The message is msgUnableToOpen followed by the bare name.
    report.error = ErrorReport{error.Kind(), Message(msgUnableToOpen) + match.Name, error.Reason()};
    ++runner_.Tally().notOpened;
    reporter_.ArchiveNotOpened(report);
    if (!error.Reason().empty()) diagnostics_.Tell(match.Path + ": " + error.Reason());
    // The reporter has already told of the failure, so under a strict run only the exit code
    // changes, with no Shortfall line.
    if (options_.strictExit) exitCode_ = 1;
    return;
  }
  // head starts zeroed, so bytes that a short file does not supply stay zero.
  std::array<std::uint8_t, kIdentifyBytes> head{};
  file->Read(head.data(), head.size());
  const ArchiveKind kind = IdentifyArchive(head);
  if (kind == ArchiveKind::kNone) {
    // Skipped without a word on standard output, as every run does; a strict run says so on standard error.
    if (options_.strictExit) Shortfall(match.Path + ": not an AudioWAD archive");
    return;
  }
  // file is moved into OpenArchiveStreams, which closes it for a compressed archive and wraps it
  // for a plain one.
  ProcessArchive(match.Path, match.Name, match.Size, kind,
                 OpenArchiveStreams(match.Path, match.Size, kind, std::move(file)), match.RelativeFolder);
}

void TSession::ProcessArchive(const std::string& path, const std::string& name, std::int64_t size,
                              ArchiveKind kind, ArchiveStreams streams, const std::string& relativeFolder) {
  // current_ is reset for each archive, so no samples, error or counts carry over from the archive
  // before.
  current_ = ArchiveReport{};
  current_.path = path;
  current_.name = name;
  current_.kind = kind;
  // While this is true, an error that escapes through Run reaches EndWithError together with this
  // archive's report.
  inArchive_ = true;
  ++runner_.Tally().archives;
  reporter_.ArchiveStarted(current_, runner_.Tally());

  try {
    TStream& stream = *streams.archiveStream;
    const ArchiveContents contents = ReadArchiveContents(stream, name);
    SampleNamer namer;
    // Without a names file the namer stays empty; with one, it looks up each id under this
    // archive's bare name.
    if (!options_.names.Empty()) {
      namer = [&](std::uint32_t id) { return options_.names.NameOf(name, id); };
    }
    const ExtractionPlan plan = PlanExtraction(contents.bank, contents.regions, name,
                                               options_.outputRoot + relativeFolder, options_.selection, namer);
    chosen_ += plan.chosen;
    RunTally& tally = runner_.Tally();
    tally.samplesChosen += plan.chosen;
    tally.codedChosen += ChosenCodedBytes(plan, contents.bank);
    tally.fileBytesPlanned += static_cast<std::uint64_t>(size);
    // Only runners that plan samples fill current_.samples; EndWithError counts unfinished samples
    // from it.
    if (runner_.PlansSamples()) current_.samples = PlanSamples(plan, contents.bank);
    ArchiveWork work{stream, streams.inflater, size, contents.directory, contents.bank, plan, current_};
    runner_.Work(work);
  } catch (const Exception& error) {
    // When the runner ends the run on error, the exception leaves with inArchive_ still true, and
    // the streams are freed by their destructors in the order that ArchiveStreams declares;
    // otherwise the error becomes the archive's and the run goes on.
    if (runner_.ErrorEndsRun()) throw;
    current_.error = ReportOf(error);
    runner_.Stopped(current_);
  } catch (const std::bad_alloc&) {
    if (runner_.ErrorEndsRun()) throw;
    // Out of memory becomes an EOutOfMemory report, so both failures reach the runner the same
    // way.
    current_.error = ReportOf(EOutOfMemory());
    runner_.Stopped(current_);
  }
  // The decompressing stream does not touch its source when it goes, so the window may go first.
  streams.window.reset();
  // Close and ArchiveEnded see the report after any error has been set, and the archive stream is
  // released only after them.
  runner_.Close(current_);
  reporter_.ArchiveEnded(current_);
  streams.archiveStream.reset();
  inArchive_ = false;
}

int TSession::EndWithError(const Exception& error) {
  const ErrorReport report = ReportOf(error);
  const std::string detail = WithReason(error.Message(), error.Reason());
  if (inArchive_) {
    current_.error = report;
    // Planned samples that did not finish count as failed: 12 planned with 5 finished adds 7.
    runner_.Tally().failed += current_.samples.size() - current_.finished;
    inArchive_ = false;
    reporter_.RunFailed(report, &current_);
    diagnostics_.Tell(current_.name + ": " + detail);
  } else {
    reporter_.RunFailed(report, nullptr);
    diagnostics_.Tell(detail);
  }
  exitCode_ = 1;
  return Finish();
}

int TSession::Finish() {
  runner_.Finish();
  // The larger code wins, so a runner's 1 stands over a session's 0, and a refusal's 2 stands over
  // either.
  return std::max(exitCode_, runner_.ExitCode());
}

}  // namespace tarnwell
