// Process-wide settings that the program makes once at start, its arguments, the console it was started in, and
// its last step before exit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

// Makes failures show as errors of the call that met them instead of ending or stopping the process. On Linux:
// a write beyond the file size limit fails as a write error instead of ending the process by a signal, and a
// write to a pipe whose reader has gone fails instead of killing the process (the console then drops the text
// it cannot deliver and the extraction goes on). On Windows: no dialog box asks about a drive without a medium
// or a file that cannot be opened.
void PrepareProcess();

// The program's arguments after its name, as UTF-8. On Windows they are taken from the wide-character command
// line (argc and argv are not used), so that names in any script arrive whole.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// True where the command line follows Windows' habits: "/?" asks a program for its help, and a '"' can be no
// part of a path (a quote in an argument is a quoting mistake). False on Linux.
extern const bool kWindowsCommandLine;

// What the program can learn of the console it runs in. Windows gathers them; on Linux all are false and 0.
struct ConsoleFacts {
  bool hasWindow = false;           // the console has a window (none when started with CREATE_NO_WINDOW)
  bool windowVisible = false;       // that window is visible: not hidden by the starter, not a pseudo console's
  bool pseudoConsoleWindow = false; // that window stands in for a pseudo console (a terminal, an editor's tasks)
  bool visibleDesktop = false;      // the process's window station is one a person sees (not a service's, not
                                    // a scheduled task's that runs while nobody is logged on)
  unsigned processes = 0;           // processes attached to the console, this one included
  bool inputIsConsole = false;      // standard input, output and error are the console, not redirected
  bool outputIsConsole = false;
  bool errorIsConsole = false;
};

// The facts of the console this process runs in, now.
ConsoleFacts GatherConsoleFacts();

// True when a person sees the console and it is the program's own: Windows made a visible window for this
// process alone (it was started from Explorer, by a double click or with archives dropped on it), on a desktop
// that someone sees, and standard input, output and error are all that console. Then the program shows more of
// itself (its options without an argument, where the files went) and waits for a key before the window closes.
// Never in a terminal, a script, a pipe, a hidden or windowless console, or a pseudo console.
bool ConsoleOfItsOwn(const ConsoleFacts& facts);

// Asks on standard error for a key and waits for it, so that the window stays open until what happened was
// read. Only for a console of the program's own (ConsoleOfItsOwn); does nothing on Linux.
void WaitForKey();

// The text that goes to standard error when the process is interrupted (Ctrl-C, SIGINT or SIGTERM; on Windows
// Ctrl-C, Ctrl-Break or the closing console), right before it ends as it would have without: for a progress line
// on a terminal, what clears it. Empty: nothing. At most kInterruptTextLimit bytes are kept. Cheap enough to be
// called at every change of the line; the first text that is not empty sets up the handlers.
inline constexpr std::size_t kInterruptTextLimit = 4096;
void SetInterruptText(std::string_view text);

}  // namespace tarnwell
