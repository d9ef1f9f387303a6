// packcodec: the packed-stream codec on files.
//
//   packcodec encode IN OUT   writes the packed stream of IN to OUT and prints
//                             "size S packed P blocks B matches M"
//   packcodec decode IN OUT   writes the bytes that IN decodes to (also after a failure, as far as they got) and
//                             prints "result R pieces N1 N2 ...": the decoder's result and the size of every
//                             piece that the writer received, in order
//
// Exit code: 0 when it worked, 1 when a file cannot be read or written or the decoder's result is not 0, 2 for
// a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "packcodec/packed_decoder.h"
#include "packcodec/packed_encoder.h"

namespace {

using namespace tarnwell;

struct File {
  explicit File(const std::string& path, const char* mode) : handle(std::fopen(path.c_str(), mode)) {}
  ~File() {
    if (handle != nullptr) std::fclose(handle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  // Closes the file; false when a write did not reach it.
  bool Close() {
    const bool ok = std::fclose(handle) == 0;
    handle = nullptr;
    return ok;
  }
  FILE* handle;
};

int Fail(const std::string& what) {
  std::fprintf(stderr, "packcodec: %s\n", what.c_str());
  return 1;
}

int Encode(const std::string& inPath, const std::string& outPath) {
  File in(inPath, "rb");
  if (in.handle == nullptr) return Fail("cannot open " + inPath);
  std::vector<std::uint8_t> input;
  std::uint8_t chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in.handle)) > 0) input.insert(input.end(), chunk, chunk + got);
  if (std::ferror(in.handle)) return Fail("cannot read " + inPath);

  PackedEncoderStats stats;
  const std::vector<std::uint8_t> packed = EncodePacked(input, {}, &stats);
  File out(outPath, "wb");
  if (out.handle == nullptr || std::fwrite(packed.data(), 1, packed.size(), out.handle) != packed.size() ||
      !out.Close()) {
    return Fail("cannot write " + outPath);
  }
  std::printf("size %zu packed %zu blocks %d matches %llu\n", input.size(), packed.size(), stats.blocks,
              static_cast<unsigned long long>(stats.matches));
  return 0;
}

int Decode(const std::string& inPath, const std::string& outPath) {
  File in(inPath, "rb");
  if (in.handle == nullptr) return Fail("cannot open " + inPath);
  File out(outPath, "wb");
  if (out.handle == nullptr) return Fail("cannot write " + outPath);
  bool readFailed = false;
  bool writeFailed = false;
  std::vector<int> pieces;
  const std::uint16_t result = DecodePacked(
      [&](std::uint8_t* buffer, int size) {
        const std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), in.handle);
        readFailed = readFailed || std::ferror(in.handle) != 0;
        return static_cast<int>(n);
      },
      [&](const std::uint8_t* buffer, int size) {
        pieces.push_back(size);
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(size), out.handle) != static_cast<std::size_t>(size)) {
          writeFailed = true;
          return 1;
        }
        return 0;
      });
  if (readFailed) return Fail("cannot read " + inPath);
  if (!out.Close() || writeFailed) return Fail("cannot write " + outPath);
  std::printf("result %u pieces", static_cast<unsigned>(result));
  for (const int piece : pieces) std::printf(" %d", piece);
  std::printf("\n");
  return result == kPackedOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "encode") return Encode(args[1], args[2]);
  if (args.size() == 3 && args[0] == "decode") return Decode(args[1], args[2]);
  std::fprintf(stderr, "usage: packcodec encode|decode IN OUT\n");
  return 2;
}
