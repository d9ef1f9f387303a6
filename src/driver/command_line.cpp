/*
 * Turns the argument list into a CommandLine in two steps. TParser walks the arguments once, finds
 * each option in kOptions by long or short name, and stores its flag, value or id pattern through
 * Take. It stops as soon as help, version or a fault is set. ParseCommandLine then runs Fault over
 * the finished line to catch options that cannot go together. OptionsHelp builds the help text,
 * taking the pass folder names from the message table.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "bank/id_selection.h"
#include "messages/message_table.h"

namespace tarnwell {
namespace {

// One entry per option in kOptions; Take's switch acts on it, so a new option needs an entry here,
// a row in the table and a case there.
enum class Name {
  kHelp, kVersion, kList, kJson, kTest, kQuiet, kNoClobber, kOutputDir, kInclude, kExclude, kHtml, kNames,
  kRecursive, kKeepGoing, kStdout, kProgress,
};

struct Option {
  Name name;
  char shortName;            // 0: none
  std::string_view longName;
  std::string_view value;    // what its value is, for the fault when it lacks one; empty for a flag
};

// The single table that both lookups and the missing-value checks read. Each lookup returns the
// first match, so each long and short name must appear once. The array size must equal the number
// of rows.
constexpr std::array<Option, 16> kOptions = {{
    {Name::kHelp, 'h', "help", ""},
    {Name::kVersion, 0, "version", ""},
    {Name::kList, 'l', "list", ""},
    {Name::kJson, 0, "json", ""},
    {Name::kTest, 't', "test", ""},
    {Name::kQuiet, 'q', "quiet", ""},
    {Name::kNoClobber, 'n', "no-clobber", ""},
    {Name::kOutputDir, 'd', "output-dir", "a folder name"},
    {Name::kInclude, 'I', "include", "an id"},
    {Name::kExclude, 'x', "exclude", "an id"},
    {Name::kHtml, 0, "html", "a file name"},
    {Name::kNames, 0, "names", "a file name"},
    {Name::kRecursive, 'r', "recursive", ""},
    {Name::kKeepGoing, 'k', "keep-going", ""},
    {Name::kStdout, 'p', "stdout", ""},
    {Name::kProgress, 0, "progress", ""},
}};

constexpr std::string_view kIdRule = ": an id is 8 hexadecimal digits, with * and ? allowed";

const Option* FindLong(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.longName == name) return &option;
  }
  return nullptr;
}

const Option* FindShort(char name) {
  for (const Option& option : kOptions) {
    // The shortName test keeps options that have no letter from matching a '\0' inside an
    // argument.
    if (option.shortName != 0 && option.shortName == name) return &option;
  }
  return nullptr;
}

// How the option was written, for a fault: "--include" or "-I".
std::string Spelled(const Option& option, bool asLong) {
  // For -I the short form is built from the characters {'-', 'I'}, giving "-I".
  return asLong ? "--" + std::string(option.longName) : std::string{'-', option.shortName};
}

// Reads the arguments in order into line; stops at the first argument that decides the run (help, version, a
// fault), which it leaves in line.action and line.fault.
class TParser {
 public:
  TParser(CommandLine& line, bool windows) : line_(line), windows_(windows) {}

  void Parse(const std::vector<std::string>& args) {
    bool optionsEnded = false;
    // The loop ends once action leaves kRun, so the first argument that decides the run wins over
    // anything after it.
    for (std::size_t i = 0; i < args.size() && line_.action == CommandLine::Action::kRun; ++i) {
      const std::string& arg = args[i];
      // "/?" counts as help only before "--"; after it, it is a pattern.
      if (windows_ && !optionsEnded && arg == "/?") {
        line_.action = CommandLine::Action::kHelp;
      } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        if (QuoteInside(arg)) return;
        line_.patterns.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg[1] == '-') {
        Long(arg, args, i);
      } else {
        Bundle(arg, args, i);
      }
    }
  }

 private:
  void Fail(std::string fault) {
    line_.action = CommandLine::Action::kBadOption;
    line_.fault = std::move(fault);
  }

  // "--name" or "--name=value"; a value that is not joined is the next argument.
  void Long(const std::string& arg, const std::vector<std::string>& args, std::size_t& i) {
    const std::size_t equals = arg.find('=');
    // For "--output-dir=out", equals is 12 and the name is substr(2, 10), "output-dir"; without
    // '=' the length npos takes the rest.
    const std::string_view name = std::string_view(arg).substr(2, equals == std::string::npos ? arg.npos : equals - 2);
    const Option* option = FindLong(name);
    if (option == nullptr) return Fail("unknown option " + arg);
    if (option->value.empty()) {
      // A flag given any '=' is a fault, even an empty one as in "--list=".
      if (equals != std::string::npos) return Fail(Spelled(*option, true) + " takes no value");
      return Take(*option, true, {});
    }
    // "--output-dir=" passes an empty value, which Take then reports as missing.
    if (equals != std::string::npos) return Take(*option, true, arg.substr(equals + 1));
    if (i + 1 >= args.size()) return Fail(Spelled(*option, true) + " needs " + std::string(option->value));
    // Advancing i consumes the next argument, so Parse skips it. It is taken as the value even
    // when it starts with '-'.
    Take(*option, true, args[++i]);
  }

  // "-lq", "-dDIR", "-d DIR": flags, then at most one option with a value, which takes the rest of the argument
  // or the next one.
  void Bundle(const std::string& arg, const std::vector<std::string>& args, std::size_t& i) {
    for (std::size_t at = 1; at < arg.size(); ++at) {
      const Option* option = FindShort(arg[at]);
      // An unknown letter is named with what follows it: "-ly" is the option -y, "-zz" the option -zz.
      if (option == nullptr) return Fail("unknown option -" + arg.substr(at));
      if (option->value.empty()) {
        Take(*option, false, {});
        // Stops the bundle when a flag decided the run, e.g. 'h' in "-hl", so the letters after it
        // are not read.
        if (line_.action != CommandLine::Action::kRun) return;
        continue;
      }
      // In "-dout" the value is "out"; in "-ld out", 'l' is a flag and 'd' takes the next
      // argument.
      if (at + 1 < arg.size()) return Take(*option, false, arg.substr(at + 1));
      if (i + 1 >= args.size()) return Fail(Spelled(*option, false) + " needs " + std::string(option->value));
      return Take(*option, false, args[++i]);
    }
  }

  // On Windows, a '"' in an argument is a fault: see ParseCommandLine. The fault shows the argument as it came
  // and the two ways to write what was meant, from the text before the quote.
  bool QuoteInside(const std::string& arg) {
    const std::size_t quote = arg.find('"');
    if (!windows_ || quote == std::string::npos) return false;
    // For an argument C:\dir" the meant text is C:\dir, and the fault offers "C:\dir" or
    // "C:\dir\\", the doubled backslash leaving the quote unescaped.
    const std::string meant = arg.substr(0, quote);
    Fail(arg + ": a backslash before a closing quote escapes the quote; write \"" + meant + "\" or \"" + meant +
         "\\\\\"");
    return true;
  }

  void Take(const Option& option, bool asLong, const std::string& value) {
    // An empty value, such as -d "" or --html=, counts as missing, since an empty path or id is no
    // use.
    if (!option.value.empty() && value.empty()) {
      return Fail(Spelled(option, asLong) + " needs " + std::string(option.value));
    }
    // Values are checked for quotes here because Parse checks only patterns.
    if (QuoteInside(value)) return;
    switch (option.name) {
      case Name::kHelp: line_.action = CommandLine::Action::kHelp; break;
      case Name::kVersion: line_.action = CommandLine::Action::kVersion; break;
      case Name::kList: line_.list = true; break;
      case Name::kJson: line_.json = true; break;
      case Name::kTest: line_.test = true; break;
      case Name::kQuiet: line_.quiet = true; break;
      case Name::kNoClobber: line_.noClobber = true; break;
      case Name::kRecursive: line_.recursive = true; break;
      case Name::kKeepGoing: line_.keepGoing = true; break;
      case Name::kStdout: line_.toStdout = true; break;
      case Name::kProgress: line_.progress = true; break;
      case Name::kOutputDir: line_.outputDir = value; break;
      case Name::kHtml: line_.html = value; break;
      case Name::kNames: line_.names = value; break;
      case Name::kInclude:
      case Name::kExclude:
        // A bad id is reported with the option as it was spelled and the rule, e.g. "-I xyz: an id
        // is 8 hexadecimal digits, ...".
        if (!IsIdPattern(value)) return Fail(Spelled(option, asLong) + " " + value + std::string(kIdRule));
        (option.name == Name::kInclude ? line_.include : line_.exclude).push_back(value);
        break;
    }
  }

  CommandLine& line_;
  const bool windows_;
};

// What is wrong with -p beside options that were each read well, or nothing: it writes one sample of one
// archive to standard output, and nothing else anywhere.
std::optional<std::string> StdoutFault(const CommandLine& line) {
  // Checked in this order, so only the first conflicting option is named in the fault.
  const std::pair<bool, const char*> others[] = {
      {line.list, "--list"},         {line.test, "--test"},           {line.json, "--json"},
      {line.noClobber, "--no-clobber"}, {line.outputDir.has_value(), "--output-dir"},
      {line.recursive, "--recursive"}, {line.keepGoing, "--keep-going"}, {line.html.has_value(), "--html"},
  };
  for (const auto& [given, name] : others) {
    if (given) return std::string("--stdout and ") + name + " cannot be used together";
  }
  // These checks run only after no conflicting option was found above.
  if (line.patterns.empty()) return "--stdout needs an archive name";
  if (line.patterns.size() > 1) {
    return "--stdout writes one sample of one archive, but " + std::to_string(line.patterns.size()) +
           " archive names or patterns were given";
  }
  if (line.include.empty()) return "--stdout needs -I ID to choose the sample";
  return std::nullopt;
}

// What is wrong with options that were each read well, or nothing.
std::optional<std::string> Fault(const CommandLine& line) {
  // The checks run in order and the first that applies is the fault. With -p, StdoutFault's
  // verdict is final, so the checks below never see it.
  if (line.list && line.test) return "--list and --test cannot be used together";
  if (line.list && line.quiet) return "--list and --quiet cannot be used together";
  if (line.toStdout) return StdoutFault(line);
  if (line.html && (line.list || line.test)) return "--html goes with an extraction, not with --list or --test";
  // A plain extraction without patterns is no fault: MainSequence then prints the usage.
  if (line.patterns.empty()) {
    if (line.list) return "--list needs an archive name or pattern";
    if (line.test) return "--test needs an archive name or pattern";
    if (line.json) return "--json needs an archive name or pattern";
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, bool windows) {
  CommandLine line;
  TParser(line, windows).Parse(args);
  // Fault is skipped once help, version or a parse fault is set, so "-h --list --test" gives help,
  // not a conflict.
  if (line.action != CommandLine::Action::kRun) return line;
  if (const std::optional<std::string> fault = Fault(line)) {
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
         "  -r, --recursive        also search every folder below each pattern's folder; a folder means all its\n"
         "                         files; the output keeps each archive's folder below the pattern's\n"
         "  -k, --keep-going       an error ends only its archive: go on with the next, and tally them at the end\n"
         "  -p, --stdout           write the one sample that -I chooses to standard output as a WAV file\n"
         "  -q, --quiet            no lines per sample: errors and one summary line; progress on a terminal\n"
         "      --html FILE        also write FILE, a page to find, hear and name the samples in a browser\n"
         "      --names FILE       name the samples from FILE (archive, id, name per line, tab-separated)\n"
         "      --progress         a progress line on a terminal, besides the usual lines\n"
         "  -h, --help             show this help\n"
         "      --version          show the version line\n"
         "\n"
         "Each archive NAME.awd (or NAME.awd.clz) gives up to three folders, " + folder(msgFolderPass1) + ", " +
         folder(msgFolderPass2) + "\n"
         "and " + folder(msgFolderPass3) + ", in the working folder (or in DIR), with one file <ID>.wav per sample. Files that\n"
         "exist are overwritten unless -n is given. Warnings and errors in detail go to standard error.\n";
}

}  // namespace tarnwell
