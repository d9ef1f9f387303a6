// Services of the operating system that the driver needs besides streams, file search and folders: standard
// error, whether a standard stream is an interactive terminal, whether a path exists, the system's words for an
// error code, and making a folder together with its missing parents. The header serves every system; each
// system has its own file beside it.
#pragma once

#include <string>

namespace tarnwell {

class TConsole;

// The console of standard error. Callers flush it after each message, so that it never lags behind standard
// output when both go to one place.
TConsole& StdErr();

enum class StandardStream { kOutput, kError };

// True when the stream is an interactive terminal (not a file, not a pipe).
bool IsInteractive(StandardStream stream);

// True when c separates the folders of a path: '/' on Linux; '\\' and '/' on Windows.
bool IsPathSeparator(char c);

// True when something (a file, a folder, anything) exists under path.
bool PathExists(const std::string& path);

// The system's own text for an error code, for example "Permission denied".
std::string SystemErrorText(int code);

// Makes the folder path and every missing parent folder. Returns 0, or the system's error code of the first
// step that failed (a file in the way, no permission, ...).
int MakeFolders(const std::string& path);

}  // namespace tarnwell
