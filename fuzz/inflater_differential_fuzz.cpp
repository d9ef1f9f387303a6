// Differential fuzzing of the inflaters: the decompressing stream over ISA-L's inflater (on Linux)
// and over zlib's, fed the same bytes and the same script of reads, rewinds and seeks, must give the same
// result for every operation: the same count, the same bytes, the same error (kind and message), and the same
// position afterwards. Any difference aborts.
//
// Input: byte 0 is the most that the source delivers per read (0: all it is asked for); byte 1 the number of
// operations (up to 64); byte 2 the source's form: bit 0 clear, the source is the rest of the input as it
// stands; set, it is the zlib compression of the rest at level (byte 2 >> 1) % 10, with the byte at the 16-bit
// little-endian offset in bytes 3 and 4 then XORed with byte 5 (0: left alone), so that valid streams of any
// content and damage at any point are both near at hand. Then 3 bytes per operation, as in
// decompression_stream_fuzz; the rest is the source.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stream_script.h"
#include "platform/decompression_stream.h"
#include "platform/errors.h"
#include "platform/memory_stream.h"

namespace {

using namespace tarnwell;
using fuzz::ChunkedSource;

constexpr std::size_t kHeaderBytes = 6;

std::vector<std::uint8_t> Compressed(const std::uint8_t* data, std::size_t size, int level) {
  uLongf length = compressBound(static_cast<uLong>(size));
  std::vector<std::uint8_t> out(length);
  if (compress2(out.data(), &length, data, static_cast<uLong>(size), level) != Z_OK) std::abort();
  out.resize(length);
  return out;
}

// What one operation came to on one stream.
struct Outcome {
  std::int64_t result = 0;
  std::vector<std::uint8_t> bytes;  // what a read delivered
  std::string error;                // "<kind>: <message>", or empty
  std::int64_t position = 0;
  bool operator==(const Outcome&) const = default;
};

// Carries out operation what with argument on stream.
Outcome Apply(TStream& stream, std::uint8_t what, std::int64_t argument) {
  Outcome outcome;
  try {
    switch (what) {
      case 0:
      case 1: {  // a read; for 1 after a rewind and a seek from the beginning (the archive stream's access)
        if (what == 1) {
          stream.Seek(0, soFromBeginning);
          if (argument != 0) stream.Seek(argument, soFromBeginning);
        }
        outcome.bytes.resize(static_cast<std::size_t>(argument % 4096 + 1));
        const std::size_t got = stream.Read(outcome.bytes.data(), outcome.bytes.size());
        outcome.bytes.resize(got);
        outcome.result = static_cast<std::int64_t>(got);
        break;
      }
      case 2: outcome.result = stream.Seek(0, soFromBeginning); break;
      case 3: outcome.result = stream.Seek(argument, soFromBeginning); break;
      case 4: outcome.result = stream.Seek(argument, soFromCurrent); break;
      case 5: outcome.result = stream.Seek(-argument - 1, soFromCurrent); break;
      case 6: outcome.result = stream.Seek(argument, soFromEnd); break;
      default: {  // a read of a whole chunk, as the writer reads sample data
        outcome.bytes.resize(32768);
        const std::size_t got = stream.Read(outcome.bytes.data(), outcome.bytes.size());
        outcome.bytes.resize(got);
        outcome.result = static_cast<std::int64_t>(got);
        break;
      }
    }
  } catch (const Exception& error) {
    outcome.error = error.Kind() + ": " + error.Message();
  }
  outcome.position = stream.Position();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const fuzz::Script script = fuzz::Script::Split(data, size, kHeaderBytes);
  std::vector<std::uint8_t> source = script.rest;
  if ((data[2] & 1) != 0) {
    source = Compressed(script.rest.data(), script.rest.size(), (data[2] >> 1) % 10);
    const std::size_t at = data[3] | (data[4] << 8);
    if (data[5] != 0 && at < source.size()) source[at] ^= data[5];
  }

  ChunkedSource zlibSource(source, data[0]);
  ChunkedSource isalSource(source, data[0]);
  TDecompressionStream reference(zlibSource, MakeZlibInflater);
  TDecompressionStream isal(isalSource, MakeIsalInflater);
  for (std::size_t k = 0; k < script.count; ++k) {
    const std::uint8_t what = script.What(k);
    const std::int64_t argument = script.Argument(k);
    const Outcome expected = Apply(reference, what, argument);
    const Outcome got = Apply(isal, what, argument);
    if (!(got == expected)) {
      std::fprintf(stderr,
                   "operation %zu (%u, %lld) differs: zlib gave %lld (%zu bytes) '%s' at %lld, ISA-L's "
                   "inflater %lld (%zu bytes) '%s' at %lld\n",
                   k, what, static_cast<long long>(argument), static_cast<long long>(expected.result),
                   expected.bytes.size(), expected.error.c_str(), static_cast<long long>(expected.position),
                   static_cast<long long>(got.result), got.bytes.size(), got.error.c_str(),
                   static_cast<long long>(got.position));
      std::abort();
    }
  }
  return 0;
}
