#include "platform/process.h"

#include <csignal>

namespace tarnwell {

void PrepareProcess() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace tarnwell
