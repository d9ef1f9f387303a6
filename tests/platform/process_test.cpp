// When the program counts as started in a console of its own that a person sees: only then does it wait for a
// key at its end (and show more of itself). The decision is made on every system from a table of the facts
// Windows gives; under Wine the program is also started in consoles that nobody sees and must not wait there.
#include "platform/process.h"

#include <gtest/gtest.h>

#include "support/limited_run.h"
#include "support/scratch.h"

namespace tarnwell {
namespace {

TEST(ConsoleOfItsOwn, OnlyAVisibleWindowOfItsOwnWithEveryStandardHandleOnIt) {
  // Explorer's double click or drop: a visible conhost window made for the program alone.
  ConsoleFacts explorer;
  explorer.hasWindow = explorer.windowVisible = explorer.visibleDesktop = true;
  explorer.processes = 1;
  explorer.inputIsConsole = explorer.outputIsConsole = explorer.errorIsConsole = true;
  EXPECT_TRUE(ConsoleOfItsOwn(explorer));

  struct {
    const char* what;
    void (*change)(ConsoleFacts&);
  } const others[] = {
      {"a terminal: cmd or PowerShell share the console", [](ConsoleFacts& f) { f.processes = 2; }},
      {"no console at all (Linux, a GUI parent)", [](ConsoleFacts& f) { f = ConsoleFacts{}; }},
      {"CREATE_NO_WINDOW: a console without a window", [](ConsoleFacts& f) { f.hasWindow = f.windowVisible = false; }},
      {"a hidden window (SW_HIDE; Wine from a Unix terminal)", [](ConsoleFacts& f) { f.windowVisible = false; }},
      {"a pseudo console (Windows Terminal, an editor's task runner)",
       [](ConsoleFacts& f) { f.pseudoConsoleWindow = true; }},
      {"the same, its stand-in window hidden as it is", [](ConsoleFacts& f) {
         f.pseudoConsoleWindow = true;
         f.windowVisible = false;
       }},
      {"a window station nobody sees (a service, a task run while logged off)",
       [](ConsoleFacts& f) { f.visibleDesktop = false; }},
      {"standard input redirected", [](ConsoleFacts& f) { f.inputIsConsole = false; }},
      {"standard output redirected", [](ConsoleFacts& f) { f.outputIsConsole = false; }},
      {"only standard error redirected: the prompt would go nowhere", [](ConsoleFacts& f) { f.errorIsConsole = false; }},
      {"no process counted (the list failed)", [](ConsoleFacts& f) { f.processes = 0; }},
  };
  for (const auto& other : others) {
    ConsoleFacts facts = explorer;
    other.change(facts);
    EXPECT_FALSE(ConsoleOfItsOwn(facts)) << other.what;
  }
}

// A front end or a scheduled task that starts the program in a console nobody sees: with its standard handles
// on that console and alone on it, it must end by itself (a key could never come).
TEST(ConsoleOfItsOwn, HiddenConsolesEndWithoutWaiting) {
  if (!test::OnWindows()) GTEST_SKIP() << "Linux gives no process a console of its own";
  test::ScratchDir scratch;
  for (const test::HiddenConsole how : {test::HiddenConsole::kNoWindow, test::HiddenConsole::kHiddenWindow}) {
    const std::optional<int> code = test::RunProgramInHiddenConsole({}, how, std::chrono::seconds(20));
    ASSERT_TRUE(code.has_value()) << "the program waited for a key in a hidden console (" << static_cast<int>(how)
                                  << ")";
    EXPECT_EQ(*code, 0);
  }
}

}  // namespace
}  // namespace tarnwell
