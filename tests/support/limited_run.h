// Running the built program under limits that a test chooses (a file size limit, a CPU time limit), with its
// standard output captured, sent to a file or closed, and telling how the process ended and how much memory it
// took at most.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::test {

// On Windows a job object holds the limit on processor time, the standard output is a pipe, a file or no
// handle at all, and there is no file size limit (see CanLimitFileSize).
struct RunLimits {
  // RLIMIT_FSIZE in bytes: a write past it fails (the program ignores SIGXFSZ itself; the test does not).
  std::optional<std::uint64_t> fileSizeBytes;
  // RLIMIT_CPU: a run that hangs is ended by a signal instead of holding up the suite.
  int cpuSeconds = 30;
  // Standard output: captured (the default), the file at this path (for example /dev/full), or closed.
  std::optional<std::string> stdoutPath;
  bool closeStdout = false;
  // Standard error: inherited (the default), or sent to the file at this path.
  std::optional<std::string> stderrPath;
  // When set, the reading end of the captured output is closed after this many bytes.
  std::optional<std::size_t> readOnly;
  // When set, the process is interrupted this long after it was started: as by Ctrl-C (SIGINT) or, with
  // interruptHard, killed outright (SIGKILL; on Windows TerminateProcess). Send its output to a file then.
  std::optional<std::chrono::microseconds> interruptAfter;
  bool interruptHard = false;
};

struct LimitedRun {
  int exitCode = -1;  // -1 when a signal ended the process
  int signal = 0;     // the signal that ended it, or 0; on Windows the exception code of a crash
  std::string output;  // in its Portable form (support/scratch.h)
  long maxRssKb = 0;  // the largest resident size the process reached; -1 when the system does not tell (Wine)
};

// Runs the built tarnwell program with args in the working directory. SIGPIPE and SIGXFSZ are at their default
// in the program, whatever the test process does with them.
LimitedRun RunProgramLimited(const std::vector<std::string>& args, const RunLimits& limits = {});
// The same for another built program; its output stays as printed.
LimitedRun RunBinaryLimited(const std::string& binary, const std::vector<std::string>& args,
                            const RunLimits& limits = {});

// How a front end, a scheduled task or a service may start the program on Windows: in a console of its own that
// nobody sees, with its standard handles on that console.
enum class HiddenConsole {
  kNoWindow,      // CREATE_NO_WINDOW: the console has no window at all
  kHiddenWindow,  // CREATE_NEW_CONSOLE with its window hidden (SW_HIDE)
};

// Runs the built tarnwell program with args so (Windows only). Returns its exit code, or nothing when it had not
// ended within limit: it was waiting for someone, and has been ended.
std::optional<int> RunProgramInHiddenConsole(const std::vector<std::string>& args, HiddenConsole how,
                                             std::chrono::seconds limit);

// False where a process cannot be given a file size limit: on Windows, and under ThreadSanitizer, whose runtime
// writes a file of its own before the program starts, which such a limit kills.
bool CanLimitFileSize();

// False where a process cannot be interrupted as by Ctrl-C from outside (Windows): only killed outright.
bool CanInterruptGently();

}  // namespace tarnwell::test
