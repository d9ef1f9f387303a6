/*
 * Runs a program as a child under POSIX limits: between fork and execv the child restores default
 * SIGPIPE and SIGXFSZ, sets CPU and optional file size limits and redirects its standard streams.
 * The parent may signal it after a delay, reads the pipe until end of file or the readOnly cap,
 * then reaps it with wait4 for status and peak resident size.
 */
#include "support/limited_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace tarnwell::test {
namespace {

// In the child, before exec: only calls that are safe after fork.
[[noreturn]] void StartChild(char* const* argv, const RunLimits& limits, int pipeRead, int pipeWrite) {
  std::signal(SIGPIPE, SIG_DFL);
  std::signal(SIGXFSZ, SIG_DFL);
  // Past the soft limit the system sends SIGXCPU; the hard limit five seconds later ends the
  // process even if that signal is handled.
  const rlimit cpu{static_cast<rlim_t>(limits.cpuSeconds), static_cast<rlim_t>(limits.cpuSeconds + 5)};
  ::setrlimit(RLIMIT_CPU, &cpu);
  if (limits.fileSizeBytes) {
    const rlimit size{*limits.fileSizeBytes, *limits.fileSizeBytes};
    ::setrlimit(RLIMIT_FSIZE, &size);
  }
  ::close(pipeRead);
  if (limits.closeStdout) {
    ::close(STDOUT_FILENO);
  } else if (limits.stdoutPath) {
    // Without O_CREAT the file must already exist, as /dev/full does; exit code 126 reports an
    // open that failed.
    const int fd = ::open(limits.stdoutPath->c_str(), O_WRONLY);
    if (fd < 0) ::_exit(126);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  } else {
    ::dup2(pipeWrite, STDOUT_FILENO);
  }
  ::close(pipeWrite);
  if (limits.stderrPath) {
    const int fd = ::open(limits.stderrPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) ::_exit(126);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ::execv(argv[0], argv);
  ::_exit(127);
}

}  // namespace

bool CanLimitFileSize() {
#if defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
  return !__has_feature(thread_sanitizer);
#else
  return true;
#endif
}

bool CanInterruptGently() { return true; }

LimitedRun RunBinaryLimited(const std::string& binary, const std::vector<std::string>& args,
                            const RunLimits& limits) {
  std::vector<std::string> words{binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // StartChild never returns, so the child runs none of the parent's code below.
  if (pid == 0) StartChild(argv.data(), limits, fds[0], fds[1]);
  ::close(fds[1]);
  if (limits.interruptAfter) {
    std::this_thread::sleep_for(*limits.interruptAfter);
    ::kill(pid, limits.interruptHard ? SIGKILL : SIGINT);
  }

  LimitedRun run;
  char buffer[4096];
  for (;;) {
    std::size_t want = sizeof buffer;
    // With readOnly 10000 the reads ask for 4096, 4096, then 1808; then want is 0 and the read end
    // is closed while the child may still write.
    if (limits.readOnly) want = std::min(want, *limits.readOnly - run.output.size());
    if (want == 0) break;
    const ssize_t got = ::read(fds[0], buffer, want);
    if (got <= 0) break;
    run.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);

  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) throw std::runtime_error("wait4 failed");
  run.maxRssKb = usage.ru_maxrss;
  // A child ended by a signal keeps exitCode at -1.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

std::optional<int> RunProgramInHiddenConsole(const std::vector<std::string>& /*args*/, HiddenConsole /*how*/,
                                             std::chrono::seconds /*limit*/) {
  throw std::runtime_error("Linux has no console of a process's own");
}

}  // namespace tarnwell::test
