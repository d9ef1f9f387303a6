// The two bank tables of an archive. Every number in them is big-endian.
//
// First table: the count at offset 12, then from offset 36 the SampleEntry records, each
//   0..7 not read, 8 id, 12 not read, 13 optional tag "EX" with its length L at 15 and L bytes from 16,
//   then the 32-byte format block (at 13 without the tag, at 16 + L with it):
//   0 sampleRate, 4..11 not read, 12 codec, 13 bitsPerSample, 14 channels, 15 streamed, 16..19 not read,
//   20 refId, 24 dataOffset, 28 dataSize.
// Second table: from offset 8 the 12-byte StreamEntry records: id, data offset, size word (bit 31 chooses the
// region of pass 3, bits 0..30 are the data size). Only the first streamedCount entries are looked at.
//
// A table shorter than its contents claim is parsed as far as whole entries go: an entry cut short and
// everything after it are ignored.
#pragma once

#include <cstdint>
#include <span>

#include "bank/sample_record.h"

namespace tarnwell {

inline constexpr std::size_t kSampleTableEntriesAt = 36;
inline constexpr std::size_t kSampleEntryBytes = 45;  // without the tag; 48 + L with it
inline constexpr std::size_t kFormatBlockBytes = 32;
inline constexpr std::size_t kStreamTableEntriesAt = 8;
inline constexpr std::size_t kStreamEntryBytes = 12;
inline constexpr std::uint32_t kStreamSourceBit = 0x80000000u;

// Builds the records of the first table into bank (expected fresh) and sets recordCount, streamedCount and
// pass1Count. A streamed record with a non-zero refId takes sampleRate, codec, bitsPerSample and channels from
// the last other record whose id equals its refId, as that record stands when the records are taken in table
// order (an earlier record with its own reference already applied, a later one as the table gave it).
void ParseSampleTable(std::span<const std::uint8_t> table, BankState& bank);

// Applies the second table to the records: every record whose id an entry names takes that entry's data offset,
// size and source (the last such entry wins), and every match counts in pass2Count or pass3Count.
void ParseStreamTable(std::span<const std::uint8_t> table, BankState& bank);

}  // namespace tarnwell
