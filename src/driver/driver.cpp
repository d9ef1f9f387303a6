#include "driver/driver.h"

#include <array>
#include <memory>
#include <new>

#include "archive/compressed_archive.h"
#include "bank/bank_tables.h"
#include "bank/extraction.h"
#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/session.h"
#include "messages/message_table.h"
#include "streams/buffered_stream.h"
#include "streams/errors.h"

namespace tarnwell {

ArchiveContents ReadArchiveContents(TStream& archive, const std::string& archiveName) {
  ArchiveContents contents;
  contents.directory = ReadDirectory(archive, archiveName);
  const Directory& directory = contents.directory;
  if (const std::uint32_t number = FindEntry(directory, Message(msgExtSampleTable))) {
    ParseSampleTable(ReadEntryWhole(archive, directory, number), contents.bank);
  }
  if (const std::uint32_t number = FindEntry(directory, Message(msgExtStreamTable))) {
    ParseStreamTable(ReadEntryWhole(archive, directory, number), contents.bank);
  }
  const int regionMessages[3] = {msgExtPass1Data, msgExtPass2Data, msgExtPass3Data};
  for (int i = 0; i < 3; ++i) {
    contents.regions[i] = EntryRegion(directory, FindEntry(directory, Message(regionMessages[i])));
  }
  return contents;
}

void ExtractArchive(TStream& archive, const std::string& archiveName, WavWriter& writer) {
  const ArchiveContents contents = ReadArchiveContents(archive, archiveName);
  const ExtractionPlan plan = PlanExtraction(contents.bank, contents.regions, archiveName, "", IdSelection());
  RunPlan(plan, contents.bank, archive, writer);
}

ArchiveStreams OpenArchiveStreams(const TSearchRec& match, ArchiveKind kind, std::unique_ptr<TFileStream> file) {
  ArchiveStreams streams;
  if (kind == ArchiveKind::kCompressed) {
    file.reset();
    CompressedArchive layers = OpenCompressedArchive(match.Path, match.Size);
    streams.wrapper = std::move(layers.window);
    streams.inflater = layers.content.get();
    streams.archiveStream = std::move(layers.content);
  } else {
    // The file is read in large pieces: the samples of a pass are read one after another from where it stands.
    file->Seek(0, soFromBeginning);
    streams.archiveStream = std::make_unique<TBufferedStream>(std::move(file));
  }
  return streams;
}

void ProcessMatch(const TSearchRec& match, TConsole& console) {
  const CommandLine line;
  TDiagnostics diagnostics(TConsole::StdErr(), false);
  TSession session(line, console, diagnostics);
  session.ProcessMatch(match);
}

namespace {

int MainSequence(const std::vector<std::string>& args, TConsole& console, TConsole& errors,
                 TDiagnostics& diagnostics) {
  const CommandLine line = ParseCommandLine(args);
  if (line.action == CommandLine::Action::kVersion) {
    console.PrintLn(Message(msgBanner));
    return 0;
  }
  if (line.action == CommandLine::Action::kBadOption) {
    console.PrintLn(Message(msgBanner));
    console.PrintLn();
    console.PrintLn(line.fault);
    console.PrintLn(Message(msgUsage));
    return 2;
  }
  // Without work the JSON document's place takes nothing else: the usage goes to standard error.
  if (line.action == CommandLine::Action::kRun && line.patterns.empty() && line.json) {
    errors.PrintLn(Message(msgBanner));
    errors.PrintLn();
    errors.PrintLn(Message(msgUsage));
    errors.Flush();
    return 2;
  }
  if (line.action == CommandLine::Action::kHelp || line.patterns.empty()) {
    console.PrintLn(Message(msgBanner));
    console.PrintLn();
    console.PrintLn(Message(msgUsage));
    if (line.action == CommandLine::Action::kHelp) {
      console.PrintLn();
      PrintLines(console, OptionsHelp());
    }
    return 0;
  }
  TSession session(line, console, diagnostics);
  try {
    return session.Run();
  } catch (const Exception& error) {
    return session.EndWithError(error);
  } catch (const std::bad_alloc&) {
    return session.EndWithError(EOutOfMemory());
  }
}

// The report of an error that ended the run outside any session: one line, started afresh when a line was in
// progress.
void ReportError(TConsole& console, const Exception& error) {
  if (!console.AtLineStart()) console.PrintLn();
  console.PrintLn(error.Kind(), ": ", error.Message());
}

}  // namespace

int RunDriver(const std::vector<std::string>& args, TConsole& console) {
  return RunDriver(args, console, TConsole::StdErr(), IsInteractive(StandardStream::kError));
}

int RunDriver(const std::vector<std::string>& args, TConsole& console, TConsole& errors, bool errorsOnTerminal) {
  TDiagnostics diagnostics(errors, errorsOnTerminal);
  try {
    return MainSequence(args, console, errors, diagnostics);
  } catch (const Exception& error) {
    ReportError(console, error);
  } catch (const std::bad_alloc&) {
    ReportError(console, EOutOfMemory());
  }
  return 1;
}

}  // namespace tarnwell
