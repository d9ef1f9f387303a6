/*
 * Lays out the two bank tables as flat byte vectors, appending every field in a fixed order with
 * filler bytes between the interpreted ones. The sample table is 12 filler bytes, a count word and
 * 20 more filler bytes, followed by one record per entry. The stream table is 8 filler bytes
 * followed by three words per entry. Nothing is checked, so whatever a test puts into a spec
 * reaches the output unchanged.
 */
#include "archive_builder/bank_tables.h"

#include <algorithm>

#include "streams/bytes.h"

namespace tarnwell::builder {
namespace {

void AppendBE32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // The vector grows first so that StoreBE32 writes into the four new bytes at its end.
  out.resize(out.size() + 4);
  StoreBE32(out.data() + out.size() - 4, value);
}

void AppendFill(std::vector<std::uint8_t>& out, std::size_t count, std::uint8_t filler) {
  out.insert(out.end(), count, filler);
}

}  // namespace

std::vector<std::uint8_t> BuildSampleTable(const std::vector<SampleEntrySpec>& entries,
                                           const SampleTableOptions& options) {
  std::vector<std::uint8_t> out;
  AppendFill(out, 12, options.filler);
  // A set count is stored even when it disagrees with entries.size(), which lets tests build
  // tables with a wrong count.
  AppendBE32(out, options.count.value_or(static_cast<std::uint32_t>(entries.size())));
  AppendFill(out, 20, options.filler);
  for (const SampleEntrySpec& entry : entries) {
    AppendFill(out, 8, options.filler);
    AppendBE32(out, entry.id);
    AppendFill(out, 1, options.filler);
    // An untagged record is 45 bytes. A tagged one adds the two tag bytes, the length byte and the
    // extension.
    if (entry.tagged) {
      // Only the first 255 bytes are written, so the length byte always matches the bytes that
      // follow: a 300-byte extension gives length 255 and 255 bytes.
      const std::size_t length = std::min<std::size_t>(entry.extension.size(), 255);
      out.push_back('E');
      out.push_back('X');
      out.push_back(static_cast<std::uint8_t>(length));
      out.insert(out.end(), entry.extension.begin(), entry.extension.begin() + static_cast<std::ptrdiff_t>(length));
    }
    AppendBE32(out, entry.sampleRate);
    AppendFill(out, 8, options.filler);
    out.push_back(entry.codec);
    out.push_back(entry.bitsPerSample);
    out.push_back(entry.channels);
    out.push_back(entry.streamed);
    AppendFill(out, 4, options.filler);
    AppendBE32(out, entry.refId);
    AppendBE32(out, entry.dataOffset);
    AppendBE32(out, entry.dataSize);
  }
  return out;
}

std::vector<std::uint8_t> BuildStreamTable(const std::vector<StreamEntrySpec>& entries, std::uint8_t filler) {
  std::vector<std::uint8_t> out;
  AppendFill(out, 8, filler);
  for (const StreamEntrySpec& entry : entries) {
    AppendBE32(out, entry.id);
    AppendBE32(out, entry.dataOffset);
    // Bit 31 of dataSize is masked off before pass3 decides it, so a dataSize of 0x80000010 with
    // pass3 false stores 0x00000010.
    AppendBE32(out, (entry.dataSize & 0x7FFFFFFFu) | (entry.pass3 ? 0x80000000u : 0u));
  }
  return out;
}

}  // namespace tarnwell::builder
