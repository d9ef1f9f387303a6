// Inflaters: the engines behind the decompressing stream. An inflater reads one zlib stream (RFC 1950: two-byte
// header, deflate data, Adler-32 trailer) from a source stream and produces its content on demand.
//
// zlib's inflate is the reference, and the backend of every system without a faster one. Any other backend must
// behave exactly as the zlib backend does for every input and every sequence of calls: the same bytes, the same
// short counts where the zlib stream or the source's data ends, its error raised by the same call, and the same
// position afterwards. Which backend the program uses is chosen when it is built (MakeInflater).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/stream.h"

namespace tarnwell {

// The compressed bytes as an inflater takes them from its source: in pieces of kInputBufferBytes, each read when
// the previous one is used up, from where the previous one ended even when something else has moved the source
// meanwhile. The first piece is read from where the source stood when the input was made.
class TInflateInput {
 public:
  static constexpr std::size_t kInputBufferBytes = 65536;

  explicit TInflateInput(TStream& source);

  // Reads the next piece into Data() and returns its size; 0 when the source has nothing more.
  std::size_t Refill();
  std::uint8_t* Data() { return FBuffer.get(); }
  // Reads the next count bytes (or fewer, where the source ends) into buffer instead, and returns how many.
  std::size_t ReadInto(std::uint8_t* buffer, std::size_t count);
  // The next piece comes from sourcePosition.
  void RewindTo(std::int64_t sourcePosition);

 private:
  TStream& FSource;
  std::int64_t FSourcePosition = 0;  // where the source stood after the last read from it
  std::unique_ptr<std::uint8_t[]> FBuffer;
};

class TInflater {
 public:
  virtual ~TInflater() = default;

  // Starts the zlib stream again from its first byte, which lies at sourcePosition in the source.
  virtual void RestartAt(std::int64_t sourcePosition) = 0;
  // Produces up to count content bytes into buffer from where inflate stands and returns how many. Fewer than
  // count only when the zlib stream has ended (whatever follows it in the source) or the source has no more
  // data. Damaged data, and a stream that asks for a preset dictionary, raise EDecompressionError "error".
  virtual std::size_t Inflate(std::uint8_t* buffer, std::size_t count) = 0;
  // Content bytes produced since the stream last started, counting those of a call that met damage.
  virtual std::int64_t Position() const = 0;
  // True once the end of the zlib stream has been met (its checksum checked) and all its content delivered; a
  // call that came back short settles it.
  virtual bool Ended() const = 0;
};

// Makes an inflater over source, whose stream starts where source stands. Each raises EDecompressionError
// "error" when inflate cannot be set up.
using InflaterMaker = std::unique_ptr<TInflater> (*)(TStream& source);
// zlib's inflate.
std::unique_ptr<TInflater> MakeZlibInflater(TStream& source);
// ISA-L's inflate held to zlib's behaviour (Linux). Where the system has no ISA-L (Windows), zlib's stands in.
std::unique_ptr<TInflater> MakeIsalInflater(TStream& source);
// The inflater the program uses: zlib's, or ISA-L's in a build configured with TARNWELL_INFLATER=isal. zlib's is
// the default: ISA-L alone inflates about twice as fast, but the scan that holds it to zlib's behaviour costs
// about as much again, and measured over whole extractions the pair is a few percent slower than zlib.
std::unique_ptr<TInflater> MakeInflater(TStream& source);

}  // namespace tarnwell
