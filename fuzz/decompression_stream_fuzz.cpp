// Fuzzes the decompressing stream over arbitrary bytes with a script of reads, rewinds and seeks of every kind.
//
// Input: byte 0 is the most that the source delivers per read (0: all it is asked for), so that the input
// buffer is refilled at every alignment; byte 1 the number of operations (up to 64); then 3 bytes per operation
// (what to do, and a 16-bit little-endian argument); the rest is the source: a zlib stream, or what is left of
// one.
//
// Besides the sanitizers it checks the stream against a model of what it has shown so far:
// - the same position always holds the same byte, however it was reached (read on, rewound and read again,
//   skipped to): content is known byte by byte as reads deliver it;
// - reads deliver at most what was asked and move the position by what they delivered; a read that comes back
//   short marks the content's end, which no later read passes and a skip past which raises EReadError;
// - refused seeks raise "Invalid stream operation" and leave the position where it was;
// - every error is one of the tool's own (any other escapes the target, which ends the fuzzer).
// After damaged data has raised its error, the stream is judged again only from the next rewind on: the program
// never reads on after an error, and a read there may come back empty instead of raising the error again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "stream_script.h"
#include "compression/decompression_stream.h"
#include "streams/errors.h"
#include "streams/memory_stream.h"

namespace {

using namespace tarnwell;
using fuzz::ChunkedSource;

constexpr std::size_t kHeaderBytes = 2;

// A broken promise: names the check, for the report of the input that broke it.
#define CHECK(condition)                                                          \
  do {                                                                            \
    if (!(condition)) {                                                           \
      std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #condition); \
      std::abort();                                                               \
    }                                                                             \
  } while (false)

// What the stream has shown: each content byte that some read delivered, and the end when a read came back short.
struct Model {
  std::vector<std::int16_t> known;  // -1: not seen yet
  std::optional<std::int64_t> end;

  void Delivered(std::int64_t position, const std::vector<std::uint8_t>& bytes, std::size_t asked) {
    const auto at = static_cast<std::size_t>(position);
    if (known.size() < at + bytes.size()) known.resize(at + bytes.size(), -1);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      CHECK(known[at + i] < 0 || known[at + i] == bytes[i]);
      known[at + i] = bytes[i];
    }
    const std::int64_t reached = position + static_cast<std::int64_t>(bytes.size());
    if (end) CHECK(bytes.size() == asked ? reached <= *end : reached == *end);
    if (bytes.size() < asked) end = reached;
  }
};

bool IsInvalidOperation(const Exception& error) {
  return error.Kind() == "EDecompressionError" && error.Message() == kInvalidStreamOperation;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const fuzz::Script script = fuzz::Script::Split(data, size, kHeaderBytes);
  ChunkedSource source(script.rest, data[0]);
  TDecompressionStream stream(source);

  Model model;
  std::int64_t position = 0;
  // Set by damaged data until the next rewind: reads in between are not judged (they may come back empty).
  bool failed = false;
  std::vector<std::uint8_t> buffer;
  for (std::size_t k = 0; k < script.count; ++k) {
    const std::uint8_t what = script.What(k);
    const std::int64_t argument = script.Argument(k);
    // A forward skip to target: within the known content it must land, past the known end it must raise
    // EReadError and stop at the end.
    std::optional<std::int64_t> skipTarget;
    const auto skip = [&](std::int64_t target, std::int64_t offset, std::uint16_t origin) {
      skipTarget = target;
      CHECK(stream.Seek(offset, origin) == target);
      CHECK(failed || !model.end || target <= *model.end);
      position = target;
    };
    try {
      switch (what) {
        case 0:    // read
        case 1: {  // rewind, seek from the beginning, read: the archive stream's positioned access
          if (what == 1) {
            CHECK(stream.Seek(0, soFromBeginning) == 0);
            position = 0;
            failed = false;
            if (argument != 0) skip(argument, argument, soFromBeginning);
          }
          const auto count = static_cast<std::size_t>(argument % 4096 + 1);
          buffer.assign(count, 0);
          const std::size_t got = stream.Read(buffer.data(), count);
          CHECK(got <= count);
          buffer.resize(got);
          if (!failed) model.Delivered(position, buffer, count);
          position += static_cast<std::int64_t>(got);
          break;
        }
        case 2:  // rewind
          CHECK(stream.Seek(0, soFromBeginning) == 0);
          position = 0;
          failed = false;
          break;
        case 3:  // from the beginning: 0 rewinds, forward skips, anything else is refused and moves nothing
          if (argument == 0) {
            CHECK(stream.Seek(0, soFromBeginning) == 0);
            position = 0;
            failed = false;
          } else if (argument > position) {
            skip(argument, argument, soFromBeginning);
          } else {
            try {
              stream.Seek(argument, soFromBeginning);
              CHECK(false);
            } catch (const Exception& error) {
              CHECK(IsInvalidOperation(error));
            }
            CHECK(stream.Position() == position);
          }
          break;
        case 4:  // skip from the current position
          skip(position + argument, argument, soFromCurrent);
          break;
        case 5:    // back from the current position: refused
        case 6: {  // from the end: refused
          try {
            stream.Seek(what == 5 ? -argument - 1 : argument, what == 5 ? soFromCurrent : soFromEnd);
            CHECK(false);
          } catch (const Exception& error) {
            CHECK(IsInvalidOperation(error));
          }
          CHECK(stream.Position() == position);
          break;
        }
        default:
          CHECK(stream.Position() == position);
          break;
      }
    } catch (const Exception& error) {
      // Damaged data, or a skip past the content's end. Below the known end the content was inflated without
      // error before, so neither may happen there.
      position = stream.Position();
      if (model.end && !failed) {
        CHECK(skipTarget && *skipTarget > *model.end);
        CHECK(error.Kind() == "EReadError" && position == *model.end);
      }
      if (error.Kind() == "EDecompressionError") failed = true;
    }
  }
  return 0;
}
