#include "driver/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <string_view>

#include "bank/id_selection.h"
#include "messages/message_table.h"

namespace tarnwell {
namespace {

constexpr std::array<std::string_view, 2> kHelpNames = {"-h", "--help"};

// What is wrong with the options that parsed, or nothing.
std::optional<std::string> Fault(const CommandLine& line, const std::vector<std::string>& unknown) {
  if (!unknown.empty()) return "Unknown option " + unknown.front();
  if (line.list && line.test) return "--list and --test cannot be used together";
  if (line.list && line.quiet) return "--list and --quiet cannot be used together";
  if (line.outputDir && line.outputDir->empty()) return "--output-dir needs a folder name";
  for (const auto* patterns : {&line.include, &line.exclude}) {
    for (const std::string& pattern : *patterns) {
      if (const std::optional<std::string> why = IdPatternFault(pattern)) {
        return std::string(patterns == &line.include ? "--include " : "--exclude ") + pattern + ": " + *why;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false;
  bool version = false;
  std::string outputDir;

  CLI::App app;
  app.set_help_flag();
  app.allow_extras();
  app.allow_windows_style_options(false);
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.add_flag("-l,--list", line.list);
  app.add_flag("--json", line.json);
  app.add_flag("-t,--test", line.test);
  app.add_flag("-q,--quiet", line.quiet);
  app.add_flag("-n,--no-clobber", line.noClobber);
  CLI::Option* dir = app.add_option("-d,--output-dir", outputDir)
                            ->type_name("DIR")
                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // One value for each -I or -x: the argument after it is a pattern again.
  app.add_option("-I,--include", line.include)->type_name("ID")->allow_extra_args(false);
  app.add_option("-x,--exclude", line.exclude)->type_name("ID")->allow_extra_args(false);
  app.add_option("patterns", line.patterns);

  const auto optionsEnd = std::find(args.begin(), args.end(), "--");
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // The parse stopped early, so the flags may not have been taken yet: look for them by name.
    help = std::find_first_of(args.begin(), optionsEnd, kHelpNames.begin(), kHelpNames.end()) != optionsEnd;
    version = std::find(args.begin(), optionsEnd, "--version") != optionsEnd;
    line.fault = error.what();
  }
  if (dir->count() > 0) line.outputDir = outputDir;
  // What CLI11 did not take: unknown options, and the "--" that ended the options.
  std::vector<std::string> unknown = app.remaining();
  unknown.erase(std::remove(unknown.begin(), unknown.end(), "--"), unknown.end());
  // CLI11 takes "-1.awd" for a negative number, a pattern; before "--" it is an unknown option like any other.
  for (const std::string& pattern : line.patterns) {
    if (pattern.size() > 1 && pattern[0] == '-' && std::find(args.begin(), optionsEnd, pattern) != optionsEnd) {
      unknown.insert(unknown.begin(), pattern);
      break;
    }
  }

  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (!line.fault.empty()) {
    line.action = CommandLine::Action::kBadOption;
  } else if (const std::optional<std::string> fault = Fault(line, unknown)) {
    line.action = CommandLine::Action::kBadOption;
    line.fault = *fault;
  }
  return line;
}

std::string OptionsHelp() {
  // The folder names come from the message table, as the passes make them.
  const auto folder = [](int message) {
    std::string text = Message(message);
    std::erase(text, '\\');
    return "NAME" + text;
  };
  return "Options:\n"
         "  -l, --list             list each archive's samples and where they would go; write nothing\n"
         "      --json             print one JSON document instead of lines (with --list, --test or extraction)\n"
         "  -t, --test             decode every sample and write nothing; exit code 1 for a damaged or cut archive\n"
         "  -d, --output-dir DIR   put the output folders in DIR (made when missing) instead of the working folder\n"
         "  -I, --include ID       only samples whose id matches ID: 8 hex digits, * and ? allowed; repeatable\n"
         "  -x, --exclude ID       leave out samples whose id matches ID; repeatable\n"
         "  -n, --no-clobber       keep output files that exist (an unfinished one is written again)\n"
         "  -q, --quiet            no lines per sample: errors and one summary line; progress on a terminal\n"
         "  -h, --help             show this help\n"
         "      --version          show the version line\n"
         "\n"
         "Each archive NAME.awd (or NAME.awd.clz) gives up to three folders, " + folder(msgFolderPass1) + ", " +
         folder(msgFolderPass2) + "\n"
         "and " + folder(msgFolderPass3) + ", in the working folder (or in DIR), with one file <ID>.wav per sample. Files that\n"
         "exist are overwritten unless -n is given. Warnings and errors in detail go to standard error.\n";
}

}  // namespace tarnwell
