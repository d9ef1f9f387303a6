// Process-wide settings that the program makes once at start.
#pragma once

namespace tarnwell {

// Makes a write beyond the file size limit fail as a write error instead of ending the process by a signal, and
// a write to a pipe whose reader has gone fail instead of killing the process: the console then drops the text
// it cannot deliver and the extraction goes on.
void PrepareProcess();

}  // namespace tarnwell
