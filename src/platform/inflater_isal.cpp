// The ISA-L backend: Intel's inflate (igzip), about twice as fast as zlib's, held to zlib's behaviour.
//
// The two agree on the content of every stream that zlib accepts, but not on everything else: ISA-L accepts
// blocks whose Huffman codes are incomplete, which zlib refuses at the block's header; zlib decodes the next
// symbol after a read's last byte (and so may raise an error in a read that got all its bytes), ISA-L stops;
// what a stream cut short gives differs, too. So ISA-L is trusted only where it cannot differ:
// - the zlib header is checked here by zlib's rules, and ISA-L gets the deflate data only as far as a scan of
//   its block structure (TDeflateScan) has found nothing that zlib refuses; ISA-L itself checks distances and
//   the trailer;
// - it decodes ahead into a buffer of its own, and a call returns only once the content after its last byte has
//   been decoded without fault, or the stream has ended cleanly: whatever zlib would look at after that byte,
//   ISA-L has already passed;
// - where ISA-L meets anything else (damage, something the scan refused, a source that ends before the stream),
//   zlib takes over for good: it inflates again from the stream's start to where the current call began, and
//   carries out the call and every later one until the next restart, which brings ISA-L back.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

#include "platform/deflate_scan.h"
#include "platform/errors.h"
#include "platform/inflater.h"

namespace tarnwell {
namespace {

// Content decoded ahead at a time.
constexpr std::size_t kAheadBytes = 1 << 17;
// Compressed bytes held at a time: a piece of input and what the scan carries over from the one before (less
// than a block header, which is at most a few hundred bytes).
constexpr std::size_t kStageBytes = TInflateInput::kInputBufferBytes + 4096;
constexpr std::size_t kZlibHeaderBytes = 2;

// The zlib header as zlib's inflate accepts it without a dictionary: deflate, a window of at most 32 KB, a
// check value that makes the two bytes a multiple of 31, and no preset dictionary.
bool ZlibAccepts(const std::uint8_t (&header)[kZlibHeaderBytes]) {
  const unsigned cmf = header[0];
  const unsigned flg = header[1];
  return ((cmf << 8) | flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) + 8 <= 15 && (flg & 0x20) == 0;
}

class TIsalInflater final : public TInflater {
 public:
  explicit TIsalInflater(TStream& source)
      : FStreamStart(source.Position()),
        FInput(source),
        FReference(MakeZlibInflater(source)),
        FState(std::make_unique<inflate_state>()),
        FStage(std::make_unique_for_overwrite<std::uint8_t[]>(kStageBytes)),
        FAhead(std::make_unique_for_overwrite<std::uint8_t[]>(kAheadBytes)) {
    isal_inflate_init(FState.get());
    FState->crc_flag = ISAL_ZLIB_NO_HDR_VER;
  }

  void RestartAt(std::int64_t sourcePosition) override {
    FStreamStart = sourcePosition;
    FInput.RewindTo(sourcePosition);
    isal_inflate_reset(FState.get());
    FState->crc_flag = ISAL_ZLIB_NO_HDR_VER;
    FState->next_in = nullptr;
    FState->avail_in = 0;
    FScan.Reset();
    FStageEnd = FPassedEnd = 0;
    FHeaderBytes = 0;
    FAheadStart = FAheadEnd = 0;
    FPosition = 0;
    FEnded = false;
    FOnReference = false;
  }

  std::size_t Inflate(std::uint8_t* buffer, std::size_t count) override {
    if (FOnReference) return FReference->Inflate(buffer, count);
    if (count == 0) return 0;
    std::size_t produced = 0;
    for (;;) {
      const std::size_t n = std::min(count - produced, FAheadEnd - FAheadStart);
      std::memcpy(buffer + produced, FAhead.get() + FAheadStart, n);
      FAheadStart += n;
      produced += n;
      // Content decoded beyond the call's last byte, or the clean end of the stream, vouches for the call.
      if (FAheadStart < FAheadEnd || FEnded) break;
      if (!DecodeAhead()) return HandOver(buffer, count);
    }
    FPosition += static_cast<std::int64_t>(produced);
    return produced;
  }

  std::int64_t Position() const override { return FOnReference ? FReference->Position() : FPosition; }

 private:
  // Gives ISA-L the next deflate data that the scan has passed; false when there is none to be had: the source
  // has ended, the header is one that zlib refuses, or the scan has refused what follows.
  bool Feed() {
    for (;;) {
      const std::size_t carried = FStageEnd - FPassedEnd;
      std::memmove(FStage.get(), FStage.get() + FPassedEnd, carried);
      FStageEnd = carried;
      FPassedEnd = 0;
      if (FScan.Current() == TDeflateScan::State::kRefused || FStageEnd == kStageBytes) return false;
      const std::size_t got = FInput.ReadInto(FStage.get() + FStageEnd, kStageBytes - FStageEnd);
      if (got == 0) return false;
      FStageEnd += got;
      std::size_t start = 0;
      while (FHeaderBytes < kZlibHeaderBytes && start < FStageEnd) FHeader[FHeaderBytes++] = FStage[start++];
      if (FHeaderBytes < kZlibHeaderBytes) {
        FPassedEnd = start;
        continue;
      }
      if (start > 0 && !ZlibAccepts(FHeader)) return false;
      FPassedEnd = start + FScan.Scan(FStage.get() + start, FStageEnd - start);
      if (FPassedEnd > start) {
        FState->next_in = FStage.get() + start;
        FState->avail_in = static_cast<std::uint32_t>(FPassedEnd - start);
        return true;
      }
    }
  }

  // Decodes the next content into the (used up) ahead buffer: true when it gave some, or the stream ended with a
  // good trailer; false when ISA-L cannot vouch for what zlib would do.
  bool DecodeAhead() {
    FAheadStart = FAheadEnd = 0;
    for (;;) {
      FState->next_out = FAhead.get();
      FState->avail_out = static_cast<std::uint32_t>(kAheadBytes);
      const std::uint32_t inBefore = FState->avail_in;
      const int result = isal_inflate(FState.get());
      if (result < 0 || result == ISAL_NEED_DICT) return false;
      FAheadEnd = kAheadBytes - FState->avail_out;
      if (FState->block_state == ISAL_BLOCK_FINISH) {
        FEnded = true;
        return true;
      }
      if (FAheadEnd > 0) return true;
      // Nothing came out: ISA-L needs more input. Input it left untouched is zlib's to judge.
      if (FState->avail_in != 0 && FState->avail_in == inBefore) return false;
      if (FState->avail_in == 0 && !Feed()) return false;
    }
  }

  // zlib takes over: it produces again what ISA-L delivered before this call, then carries out the call.
  std::size_t HandOver(std::uint8_t* buffer, std::size_t count) {
    FOnReference = true;
    FReference->RestartAt(FStreamStart);
    for (std::int64_t left = FPosition; left > 0;) {
      const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(left, kAheadBytes));
      if (FReference->Inflate(FAhead.get(), piece) != piece) break;
      left -= static_cast<std::int64_t>(piece);
    }
    return FReference->Inflate(buffer, count);
  }

  std::int64_t FStreamStart;  // where the zlib stream begins in the source
  TInflateInput FInput;
  std::unique_ptr<TInflater> FReference;  // zlib, for what ISA-L cannot vouch for
  std::unique_ptr<inflate_state> FState;
  TDeflateScan FScan;
  // Compressed bytes read: [0, FPassedEnd) passed by the scan (ISA-L's input lies there), the rest not yet.
  std::unique_ptr<std::uint8_t[]> FStage;
  std::size_t FStageEnd = 0;
  std::size_t FPassedEnd = 0;
  std::uint8_t FHeader[kZlibHeaderBytes] = {};
  std::size_t FHeaderBytes = 0;
  std::unique_ptr<std::uint8_t[]> FAhead;  // content decoded but not yet delivered: [FAheadStart, FAheadEnd)
  std::size_t FAheadStart = 0;
  std::size_t FAheadEnd = 0;
  std::int64_t FPosition = 0;  // content delivered since the stream started
  bool FEnded = false;         // ISA-L met the end of the stream and a good trailer
  bool FOnReference = false;   // zlib carries out the calls until the next restart
};

}  // namespace

std::unique_ptr<TInflater> MakeInflater(TStream& source) { return std::make_unique<TIsalInflater>(source); }

}  // namespace tarnwell
