// TDecompressionStream: a read-only stream that delivers the content of a zlib stream (RFC 1950: two-byte
// header, deflate data, Adler-32 trailer) read from a source stream, inflated by zlib.
//
// It moves only forward: Seek(0, soFromBeginning) rewinds to the content's start, and seeks forward from the
// beginning or from the current position skip content. Every other seek, and every write, raises
// EDecompressionError "Invalid stream operation". Damaged data raises EDecompressionError "error", with zlib's
// words for what is wrong as its reason, from the read or skip that meets it; a skip past the end of the content raises EReadError. A read that meets the end of the
// zlib stream, or of the source's data when the stream is cut short, delivers what there is and no error.
//
// Memory is fixed: zlib's state, an input buffer and a scratch buffer for skips, whatever the size of the
// content.
#pragma once

#include <cstdint>
#include <memory>

#include "streams/stream.h"

namespace tarnwell {

class TDecompressionStream : public TStream {
 public:
  // Bytes read from the source at a time.
  static constexpr std::size_t kInputBufferBytes = 65536;
  // Bytes inflated at a time while skipping.
  static constexpr std::size_t kScratchBytes = 65536;

  // Borrows source, which must outlive every call but the destructor, and records source's Position: reading
  // it is the seek that puts a windowed source's file at the window's start, and every later piece of input is
  // read from where the previous one ended, even when something else has moved the source meanwhile. Raises
  // EDecompressionError "error" when inflate cannot be set up.
  explicit TDecompressionStream(TStream& source);
  // Ends inflate. Neither frees nor touches the source, so the source may already be gone.
  ~TDecompressionStream() override;

  std::size_t Read(void* buffer, std::size_t count) override;
  std::size_t Write(const void* buffer, std::size_t count) override;
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override;

  // Inflates and drops the rest of the content, so that the zlib stream's checksum is checked when it is whole;
  // returns the position where the content ends (or where the data stops, when it is cut short). Damaged data
  // raises EDecompressionError as a read does.
  std::int64_t SkipToEnd();

  // The number of content bytes that inflate has produced since creation, over all rewinds.
  std::uint64_t InflatedBytes() const { return FInflatedBytes; }
  // True once a read has met the end of the zlib stream (its checksum checked); a stream cut short never does.
  bool ReachedStreamEnd() const { return FEnded; }

 private:
  struct ZState;

  // Puts inflate, the input buffer and the source back at the start of the zlib stream.
  void Restart();
  // Makes a pending rewind real unless the content up to target can be had by going on from where inflate
  // stands; afterwards the position is the inflate position.
  void ResolveRewind(std::int64_t target);
  // Inflates and drops content up to target (at or after the position); EReadError when the content ends first.
  void SkipTo(std::int64_t target);
  // Inflates up to count bytes into buffer from where inflate stands. Fewer than count only when the zlib stream
  // has ended (whatever follows it in the source) or the source has no more data.
  std::size_t Inflate(std::uint8_t* buffer, std::size_t count);
  // Reads the next piece of input from where the last one ended; 0 when the source has nothing more.
  std::size_t Refill();

  TStream& FSource;
  std::int64_t FSourceStart = 0;     // where the zlib stream starts in the source
  std::int64_t FSourcePosition = 0;  // where the source stood after the last read from it
  std::unique_ptr<ZState> FZ;
  std::unique_ptr<std::uint8_t[]> FInput;
  std::unique_ptr<std::uint8_t[]> FScratch;
  // Content bytes produced since inflate last really started; the stream's position unless a rewind is pending.
  std::int64_t FInflatePosition = 0;
  // A rewind that was asked for but not yet made: the position is 0 while inflate may stand further on. The
  // next operation that needs content before the inflate position restarts; one that needs content at or after
  // it goes on from there, which saves inflating the same bytes again.
  bool FRewindPending = false;
  bool FFailed = false;  // inflate met damaged data; only a real restart may go on
  bool FEnded = false;   // inflate met the end of the zlib stream
  std::uint64_t FInflatedBytes = 0;
};

}  // namespace tarnwell
