/*
 * Supplies the places the writer opens its files through. The standard output place records the
 * header a file will have when Keeps is called, and Create gives a stream its own copy of it, so
 * Keeps must come first. That stream sends the header in place of whatever is written there and
 * forwards each later byte once. The test place hands out null streams, and the keeping place asks
 * KeepsExistingOutput, which compares an existing file's first bytes and size with the expected
 * ones.
 */
#include "driver/output_places.h"

#include <algorithm>
#include <array>

#include "audio/wav_format.h"
#include "platform/file_stream.h"
#include "platform/folders.h"
#include "streams/errors.h"
#include "streams/null_stream.h"

namespace tarnwell {

namespace {

// The file on standard output: bytes below what was sent already are a rewrite (the real header over the
// placeholder) and are not sent again; those of the header's place go out as the header.
class TForwardStream : public TStream {
 public:
  TForwardStream(TConsole& out, const std::array<std::uint8_t, kWavHeaderBytes>& header)
      : out_(out), header_(header) {}

  std::size_t Read(void*, std::size_t) override { return 0; }
  std::size_t Write(const void* buffer, std::size_t count) override {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::uint64_t end = position_ + count;
    // Starting at sent_ skips bytes that were already forwarded: when the writer seeks to 0 and
    // rewrites the header after 1000 data bytes, at begins past end and nothing goes out.
    for (std::uint64_t at = std::max(position_, sent_); at < end;) {
      // A write that straddles the header's end sends header_ up to that end and the rest from the
      // buffer at offset at - position_.
      if (at < header_.size()) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(header_.size(), end) - at);
        out_.Write(std::span(header_).subspan(static_cast<std::size_t>(at), n));
        at += n;
      } else {
        out_.Write(std::span(bytes + (at - position_), static_cast<std::size_t>(end - at)));
        at = end;
      }
    }
    position_ = end;
    sent_ = std::max(sent_, end);
    return count;
  }
  // Only back into what was sent, or to its end.
  std::int64_t Seek(std::int64_t offset, std::uint16_t origin) override {
    const std::int64_t base = origin == soFromCurrent ? static_cast<std::int64_t>(position_)
                              : origin == soFromEnd   ? static_cast<std::int64_t>(sent_)
                                                      : 0;
    // Clamping to 0..sent_ makes a seek beyond what was sent land at its end, so a write never
    // leaves a gap in the output.
    position_ = static_cast<std::uint64_t>(std::clamp<std::int64_t>(base + offset, 0, static_cast<std::int64_t>(sent_)));
    return static_cast<std::int64_t>(position_);
  }

 private:
  TConsole& out_;
  const std::array<std::uint8_t, kWavHeaderBytes> header_;
  std::uint64_t position_ = 0;
  std::uint64_t sent_ = 0;
};

}  // namespace

bool TStandardOutputPlace::Keeps(const std::string&, std::span<const std::uint8_t> header, std::uint64_t) {
  std::copy_n(header.begin(), std::min(header.size(), header_.size()), header_.begin());
  return false;
}

std::unique_ptr<TStream> TStandardOutputPlace::Create(const std::string&) {
  return std::make_unique<TForwardStream>(out_, header_);
}

std::unique_ptr<TStream> TStandardOutputPlace::CreateNew(const std::string& path) { throw EFCreateError(path); }

std::unique_ptr<TStream> TTestOutput::Create(const std::string&) { return std::make_unique<TNullStream>(); }

std::unique_ptr<TStream> TTestOutput::CreateNew(const std::string&) { return std::make_unique<TNullStream>(); }

bool TKeepingOutput::Keeps(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  return KeepsExistingOutput(path, header, fileSize);
}

bool KeepsExistingOutput(const std::string& path, std::span<const std::uint8_t> header, std::uint64_t fileSize) {
  if (!PathExists(path)) return false;
  std::array<std::uint8_t, kWavHeaderBytes> start{};
  std::size_t got = 0;
  std::int64_t size = 0;
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    got = file.Read(start.data(), start.size());
    size = file.Size();
  } catch (const EFOpenError&) {
    return true;  // what cannot be looked at is not ours to replace
  }
  const auto read = std::span(start).first(got);
  // An empty file counts as a placeholder, because all_of holds on no bytes, so it is replaced.
  const bool placeholder = std::all_of(read.begin(), read.end(), [](std::uint8_t b) { return b == 0; });
  // got <= header.size() keeps std::equal within header; a file with the whole header and exactly
  // fileSize bytes is a finished sample and is kept.
  const bool ourHeader = got <= header.size() && std::equal(read.begin(), read.end(), header.begin()) &&
                         static_cast<std::uint64_t>(size) != fileSize;
  return !placeholder && !ourHeader;
}

}  // namespace tarnwell
