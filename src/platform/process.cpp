#include "platform/process.h"

#include <csignal>

namespace tarnwell {

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tarnwell
