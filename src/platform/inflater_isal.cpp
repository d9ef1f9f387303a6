// The ISA-L backend: Intel's inflate (igzip), held to zlib's behaviour. ISA-L alone is about twice as fast as
// zlib's inflate; with the scan that this needs, the pair costs about what zlib costs.
//
// The two agree on the content of every stream that zlib accepts, but not on everything else: ISA-L accepts
// blocks whose Huffman codes are incomplete, which zlib refuses at the block's header; zlib decodes the next
// symbol after a read's last byte (and so may raise an error in a read that got all its bytes), ISA-L stops;
// what a stream cut short gives differs, too. So ISA-L is trusted only where it cannot differ:
// - the zlib header is checked here by zlib's rules; ISA-L reads the deflate data and checks distances and the
//   trailer;
// - ISA-L decodes ahead into a buffer of its own, and a scan of the block structure (TDeflateScan) follows it
//   over the same data, with the content ISA-L made of it: content is delivered only as far as the scan has
//   found nothing that zlib refuses;
// - a call returns only once the content after its last byte has been found good, or the whole stream has
//   ended cleanly: whatever zlib would look at after that byte, ISA-L and the scan have already passed;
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

// Content decoded ahead at a time. Small enough, with the stage, that ISA-L's state and both stay in the
// processor's cache beside the threads that write.
constexpr std::size_t kAheadBytes = 1 << 15;
// Compressed bytes held: a piece of input and what the scan has still to pass of the pieces before (ISA-L runs
// ahead of the scan by at most the input of the content it holds back, far less than this).
constexpr std::size_t kStageBytes = 1 << 17;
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
    FStageEnd = FScanAt = 0;
    FHeaderBytes = 0;
    FAheadBase = 0;
    FAheadStart = FAheadEnd = 0;
    FEnded = false;
    FOnReference = false;
  }

  std::size_t Inflate(std::uint8_t* buffer, std::size_t count) override {
    if (FOnReference) return FReference->Inflate(buffer, count);
    if (count == 0) return 0;
    const std::uint64_t start = Position();
    std::size_t produced = 0;
    for (;;) {
      // Content is delivered as far as it is decoded and found good.
      const std::uint64_t good = std::min<std::uint64_t>(FScan.Verified(), FAheadBase + FAheadEnd);
      const auto n = static_cast<std::size_t>(
          std::min<std::uint64_t>(count - produced, good - (FAheadBase + FAheadStart)));
      std::memcpy(buffer + produced, FAhead.get() + FAheadStart, n);
      FAheadStart += n;
      produced += n;
      // Content after the call's last byte found good, or the clean end of the whole stream, vouches for it.
      const std::uint64_t reached = start + produced;
      if (produced == count && FScan.Verified() > reached) break;
      if (FEnded && FScan.Current() == TDeflateScan::State::kEnded && reached == FAheadBase + FAheadEnd) break;
      if (!Advance()) return HandOver(buffer, count, start);
    }
    return produced;
  }

  bool Ended() const override {
    if (FOnReference) return FReference->Ended();
    return FEnded && FScan.Current() == TDeflateScan::State::kEnded && FAheadStart == FAheadEnd;
  }

  std::int64_t Position() const override {
    return FOnReference ? FReference->Position() : static_cast<std::int64_t>(FAheadBase + FAheadStart);
  }

 private:
  // Gives ISA-L the next piece of the source; false when there is none to be had: the source has ended, the
  // header is one that zlib refuses, or what the scan has still to pass fills the stage.
  bool Feed() {
    for (;;) {
      const std::size_t carried = FStageEnd - FScanAt;
      if (carried == kStageBytes) return false;
      std::memmove(FStage.get(), FStage.get() + FScanAt, carried);
      FStageEnd = carried;
      FScanAt = 0;
      const std::size_t got = FInput.ReadInto(FStage.get() + FStageEnd,
                                              std::min(TInflateInput::kInputBufferBytes, kStageBytes - FStageEnd));
      if (got == 0) return false;
      std::size_t at = FStageEnd;
      FStageEnd += got;
      if (FHeaderBytes < kZlibHeaderBytes) {
        while (FHeaderBytes < kZlibHeaderBytes && at < FStageEnd) FHeader[FHeaderBytes++] = FStage[at++];
        FScanAt = at;
        if (FHeaderBytes < kZlibHeaderBytes) continue;
        if (!ZlibAccepts(FHeader)) return false;
        if (at == FStageEnd) continue;
      }
      FState->next_in = FStage.get() + at;
      FState->avail_in = static_cast<std::uint32_t>(FStageEnd - at);
      return true;
    }
  }

  // Finds more content good: by scanning on over what is decoded (with more of the source when the scan lacks
  // bits), or by decoding more once all of it is delivered. False when neither can be done.
  bool Advance() {
    if (FAheadStart == FAheadEnd && !FEnded) return DecodeAhead();
    if (ScanOn()) return true;
    if (FScan.Current() == TDeflateScan::State::kRefused || FState->avail_in != 0 || FEnded || !Feed()) return false;
    return ScanOn();
  }

  // Scans on over the content decoded so far; false when the scan found nothing more good.
  bool ScanOn() {
    const std::uint64_t verified = FScan.Verified();
    const TDeflateScan::State state = FScan.Current();
    FScanAt += FScan.Scan(FStage.get() + FScanAt, FStageEnd - FScanAt, FAhead.get(), FAheadBase, FAheadEnd);
    return FScan.Current() != TDeflateScan::State::kRefused &&
           (FScan.Verified() != verified || FScan.Current() != state);
  }

  // Decodes the next content into the (used up) ahead buffer and scans it: false when ISA-L cannot go on
  // (damage, or no more input) or the scan finds nothing good in it.
  bool DecodeAhead() {
    FAheadBase += FAheadEnd;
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
        ScanOn();
        return true;
      }
      if (FAheadEnd > 0) return ScanOn();
      // Nothing came out: ISA-L needs more input. Input it left untouched is zlib's to judge.
      if (FState->avail_in != 0 && FState->avail_in == inBefore) return false;
      if (FState->avail_in == 0 && !Feed()) return false;
    }
  }

  // zlib takes over: it produces again what was delivered before this call (which began at start), then
  // carries out the call.
  std::size_t HandOver(std::uint8_t* buffer, std::size_t count, std::uint64_t start) {
    FOnReference = true;
    FReference->RestartAt(FStreamStart);
    for (std::uint64_t left = start; left > 0;) {
      const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, kAheadBytes));
      if (FReference->Inflate(FAhead.get(), piece) != piece) break;
      left -= piece;
    }
    return FReference->Inflate(buffer, count);
  }

  std::int64_t FStreamStart;  // where the zlib stream begins in the source
  TInflateInput FInput;
  std::unique_ptr<TInflater> FReference;  // zlib, for what ISA-L cannot vouch for
  std::unique_ptr<inflate_state> FState;
  TDeflateScan FScan;
  // Compressed bytes read: [FScanAt, FStageEnd) not yet passed by the scan; ISA-L's input lies at the end.
  std::unique_ptr<std::uint8_t[]> FStage;
  std::size_t FStageEnd = 0;
  std::size_t FScanAt = 0;
  std::uint8_t FHeader[kZlibHeaderBytes] = {};
  std::size_t FHeaderBytes = 0;
  // Content decoded ahead: FAhead holds it from position FAheadBase on; [FAheadStart, FAheadEnd) is not yet
  // delivered.
  std::unique_ptr<std::uint8_t[]> FAhead;
  std::uint64_t FAheadBase = 0;
  std::size_t FAheadStart = 0;
  std::size_t FAheadEnd = 0;
  bool FEnded = false;        // ISA-L met the end of the stream and a good trailer
  bool FOnReference = false;  // zlib carries out the calls until the next restart
};

}  // namespace

std::unique_ptr<TInflater> MakeIsalInflater(TStream& source) { return std::make_unique<TIsalInflater>(source); }

}  // namespace tarnwell
