// What the Windows files of the system layer share about consoles.
#pragma once

#include <windows.h>

namespace tarnwell {

// True when handle is a real console: a file, a pipe or NUL has no console mode.
bool IsConsole(HANDLE handle);

}  // namespace tarnwell
