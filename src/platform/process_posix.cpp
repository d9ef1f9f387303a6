#include "platform/process.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

namespace tarnwell {
namespace {

// The interrupt text: its length is 0 while the bytes change, so that a handler never writes a text half made.
char interruptText[kInterruptTextLimit];
std::atomic<std::size_t> interruptLength{0};
std::atomic<bool> handlersSet{false};

// Only calls that are safe in a signal handler: write, then the signal again at its default action.
extern "C" void OnInterrupt(int signal) {
  const std::size_t length = interruptLength.load();
  for (std::size_t done = 0; done < length;) {
    const ssize_t put = ::write(STDERR_FILENO, interruptText + done, length - done);
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

const bool kWindowsCommandLine = false;

void PrepareProcess() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

void SetInterruptText(std::string_view text) {
  interruptLength.store(0);
  const std::size_t length = std::min(text.size(), kInterruptTextLimit);
  if (length > 0) std::memcpy(interruptText, text.data(), length);
  interruptLength.store(length);
  if (length == 0 || handlersSet.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM}) {
    struct sigaction before {};
    // A signal that the program was started to ignore stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

ConsoleFacts GatherConsoleFacts() { return {}; }

void WaitForKey() {}

}  // namespace tarnwell
