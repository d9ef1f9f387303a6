#include "platform/process.h"

namespace tarnwell {

bool ConsoleOfItsOwn(const ConsoleFacts& facts) {
  // A pseudo console's window is never shown, and a terminal or a task runner behind it has its own way to
  // keep what was printed: there is no one to press a key. A window shared with other processes is a terminal
  // that stays open after the program.
  const bool seen = facts.hasWindow && facts.windowVisible && !facts.pseudoConsoleWindow && facts.visibleDesktop;
  const bool alone = facts.processes == 1;
  const bool allOnIt = facts.inputIsConsole && facts.outputIsConsole && facts.errorIsConsole;
  return seen && alone && allOnIt;
}

}  // namespace tarnwell
