#include "platform/process.h"

#include <csignal>

namespace tarnwell {

const bool kWindowsCommandLine = false;

void PrepareProcess() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

ConsoleFacts GatherConsoleFacts() { return {}; }

void WaitForKey() {}

}  // namespace tarnwell
