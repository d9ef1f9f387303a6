/*
 * Starts a program on Windows with its arguments quoted into one command line, captures its
 * standard output through a pipe and reports its exit or crash code and peak working set. Standard
 * output can instead go to an existing file or be closed, and standard error can go to a new file.
 * Processor time is limited through a job object. Every handle opened goes into a Handles, so an
 * early throw still closes them all. The process starts suspended and is placed in the job before
 * it resumes. The parent's write ends are closed before reading, so reading stops once the child's
 * output ends.
 */
#include "support/limited_run.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "platform/wide_text_win32.h"

namespace tarnwell::test {
namespace {

// One argument as the program's command-line parser (CommandLineToArgvW and the C runtime's) takes it apart.
std::wstring QuoteArgument(const std::wstring& arg) {
  // Only text with no space, tab, line break or quote goes through bare; an empty argument is
  // quoted as "" so that it still counts as an argument.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped; others stand as they are.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// Closes the handles it holds when it goes.
struct Handles {
  std::vector<HANDLE> held;
  HANDLE Keep(HANDLE handle) {
    // Null and INVALID_HANDLE_VALUE are both left out, because CreateFileW reports failure with
    // the one and other calls with the other. The handle is returned so the caller can still test
    // it.
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) held.push_back(handle);
    return handle;
  }
  void Close(HANDLE handle) {
    const auto at = std::find(held.begin(), held.end(), handle);
    // A handle that was never kept, or was already closed, is ignored, so calling Close twice or
    // on the inherited standard error closes nothing.
    if (at == held.end()) return;
    ::CloseHandle(handle);
    held.erase(at);
  }
  ~Handles() {
    for (HANDLE handle : held) ::CloseHandle(handle);
  }
};

}  // namespace

// RunBinaryLimited throws when asked for this limit.
bool CanLimitFileSize() { return false; }

// RunBinaryLimited throws when interruptAfter is set without interruptHard.
bool CanInterruptGently() { return false; }

LimitedRun RunBinaryLimited(const std::string& binary, const std::vector<std::string>& args,
                            const RunLimits& limits) {
  if (limits.fileSizeBytes) throw std::runtime_error("Windows has no file size limit for a process");
  std::wstring command = QuoteArgument(Wide(binary));
  for (const std::string& arg : args) command += L" " + QuoteArgument(Wide(arg));

  Handles handles;
  // Inheritable, so that the child can receive the pipe's write end and any files opened here.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) throw std::runtime_error("CreatePipe failed");
  handles.Keep(readEnd);
  handles.Keep(writeEnd);
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  // Unless changed below, the child writes into the pipe that this process reads.
  HANDLE output = writeEnd;
  if (limits.closeStdout) {
    output = nullptr;
  } else if (limits.stdoutPath) {
    // OPEN_EXISTING: the path must already exist, as a device such as NUL does.
    output = handles.Keep(::CreateFileW(Wide(*limits.stdoutPath).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0, nullptr));
    if (output == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + *limits.stdoutPath);
  }

  // Without stderrPath, the child shares this process's standard error.
  HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
  if (limits.stderrPath) {
    errors = handles.Keep(::CreateFileW(Wide(*limits.stderrPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        &inheritable, CREATE_ALWAYS, 0, nullptr));
    if (errors == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + *limits.stderrPath);
  }

  // A job object holds the limit on processor time; it ends the process when the time is used up.
  const HANDLE job = handles.Keep(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION jobLimits{};
  jobLimits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_TIME | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // The job counts time in 100-nanosecond units, so 3 seconds becomes 30,000,000.
  // KILL_ON_JOB_CLOSE ends the child when Handles closes the job.
  jobLimits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart = limits.cpuSeconds * 10'000'000LL;
  // If the job could not be made, the process runs without a time limit.
  if (job != nullptr) {
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &jobLimits, sizeof jobLimits);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  // Handles are inherited (TRUE), and the process is created suspended so that it joins the job
  // before running any code.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                        &startup, &process)) {
    throw std::runtime_error("cannot start " + binary);
  }
  handles.Keep(process.hProcess);
  handles.Keep(process.hThread);
  if (job != nullptr) ::AssignProcessToJobObject(job, process.hProcess);
  ::ResumeThread(process.hThread);
  if (limits.interruptAfter) {
    // The child is already running here; when a job exists, closing it in Handles ends the child
    // through KILL_ON_JOB_CLOSE.
    if (!limits.interruptHard) throw std::runtime_error("no Ctrl-C can be sent to a process from outside here");
    // The whole delay passes before any output is read, even if the program ends sooner.
    std::this_thread::sleep_for(*limits.interruptAfter);
    ::TerminateProcess(process.hProcess, 1);
  }
  // Reading reaches its end only once no write end is open, so this process's copy must go first.
  // Close ignores a null output left by closeStdout.
  handles.Close(writeEnd);
  if (output != writeEnd) handles.Close(output);
  if (limits.stderrPath) handles.Close(errors);

  LimitedRun run;
  char buffer[4096];
  for (;;) {
    std::size_t want = sizeof buffer;
    // readOnly caps the captured bytes: with 10000, the reads ask for 4096, 4096 and 1808 bytes,
    // then want is 0 and reading stops.
    if (limits.readOnly) want = std::min(want, *limits.readOnly - run.output.size());
    if (want == 0) break;
    DWORD got = 0;
    // Once the child's write end closes, ReadFile fails or returns 0 bytes, and either one ends
    // the loop.
    if (!::ReadFile(readEnd, buffer, static_cast<DWORD>(want), &got, nullptr) || got == 0) break;
    run.output.append(buffer, got);
  }
  handles.Close(readEnd);

  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  // Exit codes from 0xC0000000 on are the exception codes of a crash, Windows' counterpart of a signal.
  if (code >= 0xC0000000u) {
    run.signal = static_cast<int>(code);
  } else {
    run.exitCode = static_cast<int>(code);
  }
  // The peak working set of the process; Wine keeps none for a process that has ended, nor for its job.
  PROCESS_MEMORY_COUNTERS memory{};
  // Gives -1 when no figure is available, either because the query failed or because it reported
  // zero.
  run.maxRssKb = ::K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory) && memory.PeakWorkingSetSize > 0
                     ? static_cast<long>(memory.PeakWorkingSetSize / 1024)
                     : -1;
  return run;
}

std::optional<int> RunProgramInHiddenConsole(const std::vector<std::string>& args, HiddenConsole how,
                                             std::chrono::seconds limit) {
  std::wstring command = QuoteArgument(Wide(TARNWELL_BINARY));
  for (const std::string& arg : args) command += L" " + QuoteArgument(Wide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (how == HiddenConsole::kHiddenWindow) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  const DWORD flags = how == HiddenConsole::kNoWindow ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup,
                        &process)) {
    throw std::runtime_error("cannot start " + std::string(TARNWELL_BINARY));
  }
  Handles handles;
  handles.Keep(process.hProcess);
  handles.Keep(process.hThread);
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
  if (::WaitForSingleObject(process.hProcess, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 1);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}

}  // namespace tarnwell::test
