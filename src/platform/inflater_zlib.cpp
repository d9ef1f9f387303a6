// The zlib backend: zlib's inflate over the zlib format, fed piece by piece from the source.
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "platform/errors.h"
#include "platform/inflater.h"

namespace tarnwell {
namespace {

class TZlibInflater final : public TInflater {
 public:
  explicit TZlibInflater(TStream& source) : FInput(source) {
    if (inflateInit(&FZStream) != Z_OK) throw EDecompressionError(kDecompressionFailed);
  }
  ~TZlibInflater() override { inflateEnd(&FZStream); }
  TZlibInflater(const TZlibInflater&) = delete;
  TZlibInflater& operator=(const TZlibInflater&) = delete;

  void RestartAt(std::int64_t sourcePosition) override {
    if (inflateReset(&FZStream) != Z_OK) throw EDecompressionError(kDecompressionFailed);
    FZStream.next_in = nullptr;
    FZStream.avail_in = 0;
    FInput.RewindTo(sourcePosition);
    FPosition = 0;
    FEnded = false;
  }

  std::size_t Inflate(std::uint8_t* buffer, std::size_t count) override {
    std::size_t produced = 0;
    while (produced < count && !FEnded) {
      if (FZStream.avail_in == 0) {
        // With the source used up, inflate still runs: it may hold content from input it has already taken.
        if (const std::size_t got = FInput.Refill(); got != 0) {
          FZStream.next_in = FInput.Data();
          FZStream.avail_in = static_cast<uInt>(got);
        }
      }
      const auto want = static_cast<uInt>(std::min<std::size_t>(count - produced, std::numeric_limits<uInt>::max()));
      FZStream.next_out = buffer + produced;
      FZStream.avail_out = want;
      const int result = inflate(&FZStream, Z_NO_FLUSH);
      const std::size_t made = want - FZStream.avail_out;
      produced += made;
      FPosition += static_cast<std::int64_t>(made);
      if (result == Z_STREAM_END) {
        FEnded = true;
      } else if (result == Z_BUF_ERROR) {
        break;  // no input left and nothing more held: the data there is has given all it can
      } else if (result < 0 || result == Z_NEED_DICT) {
        // A stream that asks for a preset dictionary cannot be read without one: it counts as damaged, too.
        throw EDecompressionError(kDecompressionFailed);
      }
    }
    return produced;
  }

  std::int64_t Position() const override { return FPosition; }
  bool Ended() const override { return FEnded; }

 private:
  TInflateInput FInput;
  z_stream FZStream{};
  std::int64_t FPosition = 0;
  bool FEnded = false;  // inflate met the end of the zlib stream
};

}  // namespace

std::unique_ptr<TInflater> MakeZlibInflater(TStream& source) { return std::make_unique<TZlibInflater>(source); }

}  // namespace tarnwell
