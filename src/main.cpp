// tarnwell: extracts the sound samples of AudioWAD archives as 16-bit PCM WAV files.
#include <string>
#include <vector>

#include "driver/driver.h"
#include "messages/message_table.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  tarnwell::PrepareProcess();
  if (!tarnwell::LoadMessageTable()) return 0;
  const std::vector<std::string> args = tarnwell::ProgramArguments(argc, argv);
  // Started from Explorer, the program's window closes as it ends: it then waits for a key.
  const bool consoleOfItsOwn = tarnwell::ConsoleOfItsOwn(tarnwell::GatherConsoleFacts());
  tarnwell::TConsole& console = tarnwell::TConsole::StdOut();
  const int code = tarnwell::RunDriver(args, console, consoleOfItsOwn);
  console.Flush();
  tarnwell::ReleaseMessageTable();
  if (consoleOfItsOwn) tarnwell::WaitForKey();
  return code;
}
