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
  tarnwell::TConsole& console = tarnwell::TConsole::StdOut();
  const int code = tarnwell::RunDriver(args, console);
  console.Flush();
  tarnwell::ReleaseMessageTable();
  tarnwell::WaitForKeyInOwnConsole();
  return code;
}
