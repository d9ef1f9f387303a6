#include "driver/driver.h"

#include <array>
#include <memory>
#include <new>
#include <optional>

#include "archive/compressed_archive.h"
#include "archive/directory.h"
#include "archive/identify.h"
#include "bank/bank_tables.h"
#include "bank/passes.h"
#include "messages/message_table.h"
#include "platform/buffered_stream.h"
#include "platform/errors.h"
#include "platform/file_search.h"
#include "platform/file_stream.h"

namespace tarnwell {
namespace {

// Files of every attribute but folders and volume labels: read-only, hidden, system and archive files.
constexpr int kSearchAttributes = 0x27;

enum class Action { kRun, kHelp, kVersion, kBadOption };

struct CommandLine {
  Action action = Action::kRun;
  std::vector<std::string> patterns;
  std::string badOption;
};

// Every argument is a pattern, except the options before "--": -h/--help, --version. A lone "-" is a pattern.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "-h" || arg == "--help")) {
      line.action = Action::kHelp;
      return line;
    } else if (options && arg == "--version") {
      line.action = Action::kVersion;
      return line;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      line.action = Action::kBadOption;
      line.badOption = arg;
      return line;
    } else {
      line.patterns.push_back(arg);
    }
  }
  return line;
}

// The streams of one archive, released by ProcessArchive in its fixed order before the next match.
struct ArchiveState {
  // The windowed stream of a compressed archive. It comes before the archive stream that borrows it, so that an
  // error that unwinds the state frees the borrower first.
  std::unique_ptr<TWrapper> wrapper;
  std::unique_ptr<TStream> archiveStream;
};

// Steps from the announcement to the release of one archive that was identified as kind.
void ProcessArchive(const TSearchRec& match, ArchiveKind kind, std::unique_ptr<TFileStream> file,
                    ExtractionRun& run, TConsole& console) {
  console.Print(Message(msgProcessing), match.Name);
  console.PrintLn(Message(kind == ArchiveKind::kPlain ? msgUncompressed : msgCompressed));
  console.PrintLn();

  ArchiveState state;
  if (kind == ArchiveKind::kCompressed) {
    file.reset();
    CompressedArchive layers = OpenCompressedArchive(match.Path, match.Size);
    state.wrapper = std::move(layers.window);
    state.archiveStream = std::move(layers.content);
  } else {
    // The file is read in large pieces: the samples of a pass are read one after another from where it stands.
    file->Seek(0, soFromBeginning);
    state.archiveStream = std::make_unique<TBufferedStream>(std::move(file));
  }

  ExtractArchive(*state.archiveStream, match.Name, run, console);

  // The decompressing stream does not touch its source when it goes, so the window may go first.
  state.wrapper.reset();
  console.PrintLn();
  state.archiveStream.reset();
}

}  // namespace

void ExtractArchive(TStream& archive, const std::string& archiveName, ExtractionRun& run, TConsole& console) {
  const Directory directory = ReadDirectory(archive, archiveName);

  BankState bank;
  if (const std::uint32_t number = FindEntry(directory, Message(msgExtSampleTable))) {
    ParseSampleTable(ReadEntryWhole(archive, directory, number), bank);
  }
  if (const std::uint32_t number = FindEntry(directory, Message(msgExtStreamTable))) {
    ParseStreamTable(ReadEntryWhole(archive, directory, number), bank);
  }
  PassRegions regions{};
  const int regionMessages[3] = {msgExtPass1Data, msgExtPass2Data, msgExtPass3Data};
  for (int i = 0; i < 3; ++i) {
    regions[i] = EntryRegion(directory, FindEntry(directory, Message(regionMessages[i])));
  }
  for (int pass = 1; pass <= 3; ++pass) {
    RunPass(pass, bank, regions, archiveName, archive, run, console);
  }
}

void ProcessMatch(const TSearchRec& match, ExtractionRun& run, TConsole& console) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(match.Path, fmOpenRead | fmShareDenyNone);
  } catch (const EFOpenError&) {
    console.PrintLn(Message(msgUnableToOpen), match.Name);
    return;
  }
  std::array<std::uint8_t, kIdentifyBytes> head{};
  file->Read(head.data(), head.size());
  const ArchiveKind kind = IdentifyArchive(head);
  if (kind == ArchiveKind::kNone) return;
  ProcessArchive(match, kind, std::move(file), run, console);
}

namespace {

int MainSequence(const std::vector<std::string>& args, TConsole& console) {
  const CommandLine line = ParseCommandLine(args);
  console.PrintLn(Message(msgBanner));
  if (line.action == Action::kVersion) return 0;
  console.PrintLn();
  if (line.action == Action::kBadOption) {
    console.PrintLn("Unknown option ", line.badOption);
    console.PrintLn(Message(msgUsage));
    return 2;
  }
  if (line.action == Action::kHelp || line.patterns.empty()) {
    console.PrintLn(Message(msgUsage));
    return 0;
  }
  ExtractionRun run;
  for (const std::string& pattern : line.patterns) {
    TSearchRec match;
    if (FindFirst(pattern, kSearchAttributes, match) == 0) {
      do {
        ProcessMatch(match, run, console);
      } while (FindNext(match) == 0);
    }
    FindClose(match);
  }
  return 0;
}

// The report of an error that ended the run: one line, started afresh when a line was in progress.
void ReportError(TConsole& console, const std::string& kind, const std::string& message) {
  if (!console.AtLineStart()) console.PrintLn();
  console.PrintLn(kind, ": ", message);
}

}  // namespace

int RunDriver(const std::vector<std::string>& args, TConsole& console) {
  try {
    return MainSequence(args, console);
  } catch (const Exception& error) {
    ReportError(console, error.Kind(), error.Message());
  } catch (const std::bad_alloc&) {
    const EOutOfMemory error;
    ReportError(console, error.Kind(), error.Message());
  }
  return 1;
}

}  // namespace tarnwell
