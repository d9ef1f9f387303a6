// Fuzzes DecodePacked with arbitrary input held in memory. Besides the sanitizers it checks the decoder's
// promises: a result of 0 or 2, pieces of exactly 32,768 bytes but the last (1 to 33,023 bytes), and an end.
// The first input byte chooses how many bytes the reader delivers per call (1 to 256, or all it may), so the
// bit reader's refills meet every alignment; the rest is the stream.
#include <cstdint>
#include <cstdlib>

#include "packcodec/packed_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnwell;
  if (size == 0) return 0;
  const std::size_t streamSize = size - 1;
  const ReadCallback serve = MemoryReader({data + 1, streamSize}, data[0] == 0 ? kPackedReadSize : data[0]);
  bool ended = false;
  bool lastPieceSeen = false;
  std::uint64_t total = 0;
  const std::uint16_t result = DecodePacked(
      [&](std::uint8_t* buffer, int bufferSize) {
        if (ended || bufferSize != kPackedReadSize) std::abort();
        const int n = serve(buffer, bufferSize);
        ended = n == 0;
        return n;
      },
      [&](const std::uint8_t* buffer, int pieceSize) {
        // A piece that is not 32,768 bytes must be the last one.
        if (lastPieceSeen || pieceSize < 1 || pieceSize > 33023) std::abort();
        if (pieceSize != kPackedPieceSize) lastPieceSeen = true;
        volatile std::uint8_t touch = buffer[0] ^ buffer[pieceSize - 1];
        (void)touch;
        total += static_cast<std::uint64_t>(pieceSize);
        return 0;
      });
  if (result != kPackedOk && result != kPackedFailed) std::abort();
  // Every symbol takes at least one real bit and yields at most 256 bytes.
  if (total > 256u * 8u * (streamSize + 1)) std::abort();
  return 0;
}
