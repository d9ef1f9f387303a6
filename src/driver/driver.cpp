#include "driver/driver.h"

#include <memory>
#include <new>

#include "driver/command_line.h"
#include "driver/diagnostics.h"
#include "driver/extract_run.h"
#include "driver/json_report.h"
#include "driver/list_run.h"
#include "driver/page_report.h"
#include "driver/output_places.h"
#include "driver/pipe_report.h"
#include "driver/pipe_run.h"
#include "driver/progress_report.h"
#include "driver/quiet_report.h"
#include "driver/sample_names.h"
#include "driver/session.h"
#include "driver/test_run.h"
#include "driver/text_report.h"
#include "messages/message_table.h"
#include "platform/file_stream.h"
#include "platform/folders.h"
#include "platform/system_error.h"
#include "streams/errors.h"
#include "streams/stream.h"

namespace tarnwell {
namespace {

// The most of a names file that is read: far more than any game's names take.
constexpr std::uint64_t kMostNamesBytes = 64u << 20;

RunMode ModeOf(const CommandLine& line) {
  return line.list ? RunMode::kList : line.test ? RunMode::kTest : RunMode::kExtract;
}

// The folder that the pass folders go in, ending in a separator; empty for the working folder.
std::string OutputRoot(const std::optional<std::string>& outputDir) {
  if (!outputDir) return {};
  return IsPathSeparator(outputDir->back()) ? *outputDir : *outputDir + kPathSeparator;
}

// The form that the options ask the run to be told in.
std::unique_ptr<TReporter> MakeReporter(const CommandLine& line, TConsole& out, TDiagnostics& diagnostics) {
  const RunMode mode = ModeOf(line);
  if (line.toStdout) return std::make_unique<TPipeReport>(diagnostics);
  if (line.json) return std::make_unique<TJsonReport>(out, diagnostics, mode, line.outputDir);
  if (line.quiet) {
    return std::make_unique<TQuietReport>(out, diagnostics,
                                          line.outputDir ? *line.outputDir : std::string("the working folder"));
  }
  return std::make_unique<TTextReport>(out, diagnostics);
}

// True when the run shows a progress line where standard error is a terminal: asked for, or quiet (whose lines
// are few, save in a JSON document).
bool WantsProgress(const CommandLine& line) { return line.progress || (line.quiet && !line.json); }

// The runner of the mode that the options choose; place is standard output's, for -p.
std::unique_ptr<TRunner> MakeRunner(const CommandLine& line, TReporter& reporter, TDiagnostics& diagnostics,
                                    TOutputPlace& place) {
  switch (ModeOf(line)) {
    case RunMode::kList: return std::make_unique<TListRun>(reporter, diagnostics);
    case RunMode::kTest: return std::make_unique<TTestRun>(reporter);
    case RunMode::kExtract: break;
  }
  if (line.toStdout) return std::make_unique<TPipeRun>(reporter, diagnostics, place);
  return std::make_unique<TExtractRun>(reporter, diagnostics,
                                       ExtractOptions{.outputDir = line.outputDir,
                                                      .keepExisting = line.noClobber,
                                                      .summarize = line.html.has_value(),
                                                      .keepGoing = line.keepGoing});
}

// The names of --names, read whole before anything is written. A file that cannot be read, or a line that
// cannot be understood, is told on standard error and gives nothing.
std::optional<TSampleNames> ReadNames(const std::string& path, TDiagnostics& diagnostics) {
  std::vector<std::uint8_t> bytes;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    bytes = ReadUpTo(file, kMostNamesBytes);
  } catch (const Exception& error) {
    diagnostics.Tell("cannot read " + path + (error.Reason().empty() ? "" : ": " + error.Reason()));
    return std::nullopt;
  }
  std::string fault;
  TSampleNames names = TSampleNames::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                           &fault);
  if (!fault.empty()) {
    diagnostics.Tell(path + ": " + fault);
    return std::nullopt;
  }
  return names;
}

// Writes the audition page of the run; false, with the reason on standard error, when it cannot be written.
bool WritePage(const TPageReport& page, TDiagnostics& diagnostics) {
  try {
    MakeFolders(FolderPart(page.PagePath()));
    TFileStream file(page.PagePath(), fmCreate);
    const std::string text = page.Page();
    file.WriteBuffer(text.data(), text.size());
    return true;
  } catch (const Exception& error) {
    diagnostics.Tell("cannot write the page " + page.PagePath() + (error.Reason().empty() ? "" : ": " + error.Reason()));
    return false;
  }
}

// While it lives, the console of standard output shares its terminal with the progress line.
class TSharedTerminal {
 public:
  TSharedTerminal(TConsole& console, TStatusLine* line) : console_(console) {
    if (line != nullptr && console.Interactive()) console.ShareTerminal(line);
  }
  ~TSharedTerminal() {
    console_.Flush();
    console_.ShareTerminal(nullptr);
  }
  TSharedTerminal(const TSharedTerminal&) = delete;
  TSharedTerminal& operator=(const TSharedTerminal&) = delete;

 private:
  TConsole& console_;
};

// The usage line after the banner, and with --help the options.
void PrintUsage(TConsole& out, bool withOptions) {
  out.PrintLn(Message(msgBanner));
  out.PrintLn();
  out.PrintLn(Message(msgUsage));
  if (withOptions) {
    out.PrintLn();
    PrintLines(out, OptionsHelp());
  }
}

// True when what goes to standard output is what the user asked for (a listing, a test's results, the JSON
// document, the help or the version): then a standard output that cannot take it is an error of the run. An
// extraction's lines only accompany its files.
bool OutputIsThePoint(const CommandLine& line) {
  return line.list || line.test || line.json || line.toStdout || line.action == CommandLine::Action::kHelp ||
         line.action == CommandLine::Action::kVersion;
}

// After an extraction in a console of its own, where the files went: a drop on the program in Explorer
// writes into whatever working folder Explorer chose, and the lines show only relative paths.
void TellWhereFilesAre(const CommandLine& line, TRunner& runner, TDiagnostics& diagnostics) {
  if (ModeOf(line) != RunMode::kExtract || runner.Tally().written + runner.Tally().kept == 0) return;
  diagnostics.Tell("the files are in " + FullPath(line.outputDir ? *line.outputDir : std::string()));
}

int MainSequence(const CommandLine& line, TConsole& console, TDiagnostics& diagnostics, bool consoleOfItsOwn) {
  if (line.action == CommandLine::Action::kVersion) {
    console.PrintLn(Message(msgBanner));
    return 0;
  }
  if (line.action == CommandLine::Action::kBadOption) {
    // The banner comes first, as on every run, where the JSON document or the sample would have gone (then
    // nothing).
    if (!line.json && !line.toStdout) {
      console.PrintLn(Message(msgBanner));
      console.PrintLn();
    }
    diagnostics.Tell(line.fault);
    diagnostics.Print(std::string(kTryHelp) + "\n");
    return 2;
  }
  if (line.action == CommandLine::Action::kHelp || line.patterns.empty()) {
    // A double click on the program gives no archive: the options teach what it can do.
    PrintUsage(console, line.action == CommandLine::Action::kHelp || consoleOfItsOwn);
    return 0;
  }
  if (line.toStdout && console.Interactive()) {
    diagnostics.Tell("--stdout writes a WAV file, which a terminal cannot show: send standard output to a file or "
                     "to a program (tarnwell -p -I ID sfx.awd | sox -t wav - ...)");
    return 2;
  }
  SessionOptions options{.outputRoot = OutputRoot(line.outputDir),
                         .selection = IdSelection(line.include, line.exclude),
                         .recursive = line.recursive};
  options.strictExit = line.list || line.test || line.json || !line.include.empty() || !line.exclude.empty() ||
                       line.html || line.names || line.recursive || line.keepGoing || line.toStdout;
  if (line.names) {
    std::optional<TSampleNames> names = ReadNames(*line.names, diagnostics);
    if (!names) {
      if (!line.json && !line.toStdout) {
        console.PrintLn(Message(msgBanner));
        console.PrintLn();
      }
      return 2;
    }
    options.names = std::move(*names);
  }
  const std::unique_ptr<TReporter> form = MakeReporter(line, console, diagnostics);
  std::unique_ptr<TReporter> progress;
  if (WantsProgress(line)) progress = std::make_unique<TProgressReport>(*form, diagnostics);
  TReporter& shown = progress ? *progress : *form;
  std::unique_ptr<TPageReport> page;
  if (line.html) page = std::make_unique<TPageReport>(shown, *line.html);
  TReporter& reporter = page ? static_cast<TReporter&>(*page) : shown;
  TSharedTerminal shared(console, progress ? &diagnostics : nullptr);
  TStandardOutputPlace standardOutput(console);
  const std::unique_ptr<TRunner> runner = MakeRunner(line, reporter, diagnostics, standardOutput);
  TSession session(*runner, reporter, diagnostics, std::move(options));
  int code = 0;
  try {
    code = session.Run(line.patterns);
  } catch (const Exception& error) {
    code = session.EndWithError(error);
  } catch (const std::bad_alloc&) {
    code = session.EndWithError(EOutOfMemory());
  }
  if (page && !WritePage(*page, diagnostics)) code = 1;
  if (consoleOfItsOwn) TellWhereFilesAre(line, *runner, diagnostics);
  return code;
}

}  // namespace

void ProcessMatch(const TSearchRec& match, TConsole& console) {
  TDiagnostics diagnostics(TConsole::StdErr(), false);
  TTextReport reporter(console, diagnostics);
  TExtractRun runner(reporter, diagnostics, ExtractOptions{});
  TSession session(runner, reporter, diagnostics, SessionOptions{});
  session.ProcessMatch(match);
}

int RunDriver(const std::vector<std::string>& args, TConsole& console, bool consoleOfItsOwn) {
  return RunDriver(args, console, TConsole::StdErr(), IsInteractive(StandardStream::kError), consoleOfItsOwn);
}

int RunDriver(const std::vector<std::string>& args, TConsole& console, TConsole& errors, bool errorsOnTerminal,
              bool consoleOfItsOwn) {
  TDiagnostics diagnostics(errors, errorsOnTerminal);
  try {
    CommandLine line = ParseCommandLine(args);
    // The output folder is printed in every path: with the system's separators, whichever the user typed.
    if (line.outputDir) line.outputDir = NativeSeparators(*line.outputDir);
    int code = MainSequence(line, console, diagnostics, consoleOfItsOwn);
    if (OutputIsThePoint(line)) {
      console.Flush();
      if (console.WriteError() != 0) {
        diagnostics.Tell("write error: " + SystemErrorText(console.WriteError()));
        code = 1;
      }
    }
    return code;
  } catch (const Exception& error) {
    // An error outside any session: one line, started afresh when a line was in progress.
    PrintErrorLine(console, {error.Kind(), error.Message(), error.Reason()});
  } catch (const std::bad_alloc&) {
    const EOutOfMemory error;
    PrintErrorLine(console, {error.Kind(), error.Message(), {}});
  }
  return 1;
}

}  // namespace tarnwell
