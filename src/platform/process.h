// Process-wide settings that the program makes once at start, its arguments, and its last step before exit.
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

// The text that goes to standard error when the process is interrupted (Ctrl-C, SIGINT or SIGTERM; on Windows
// Ctrl-C, Ctrl-Break or the closing console), right before it ends as it would have without: for a progress line
// on a terminal, what clears it. Empty: nothing. At most kInterruptTextLimit bytes are kept. Cheap enough to be
// called at every change of the line; the first text that is not empty sets up the handlers.
inline constexpr std::size_t kInterruptTextLimit = 4096;
void SetInterruptText(std::string_view text);

// On Windows, when the program has a console of its own (it was started from Explorer, by a double click or
// with archives dropped on it) and its standard input and output are that console, asks on standard error
// for a key and waits for it, so that the window stays open until what happened was read. Does nothing from a
// terminal or a script, with redirected input or output, under Wine, and on Linux.
void WaitForKeyInOwnConsole();

}  // namespace tarnwell
