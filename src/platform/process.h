// Process-wide settings that the program makes once at start.
#pragma once

namespace tarnwell {

// Makes a write beyond the file size limit fail as a write error instead of ending the process by a signal.
void PrepareProcess();

}  // namespace tarnwell
