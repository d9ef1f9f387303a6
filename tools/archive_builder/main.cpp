// awdbuild: writes AudioWAD archives made by the archive builder.
//
//   awdbuild empty OUT    an archive with the five entries that tarnwell looks for, all of them empty
#include <cstdio>
#include <string>
#include <vector>

#include "archive_builder/container.h"

int main(int argc, char** argv) {
  using namespace tarnwell::builder;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "empty") {
    const std::vector<std::uint8_t> bytes =
        BuildContainer({{"bank.aob"}, {"bank.sti"}, {"bank.srd"}, {"bank.std"}, {"bank.scd"}});
    FILE* out = std::fopen(args[1].c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "awdbuild: cannot write %s\n", args[1].c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: awdbuild empty OUT\n");
  return 2;
}
