#include "bank/bank_tables.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "streams/bytes.h"

namespace tarnwell {
namespace {

// (id, position) pairs sorted by id, then position: the records or entries that carry an id, in table order.
// Both tables are matched by id through it, so that a table of n records and m entries costs O((n + m) log n)
// instead of the n * m of comparing every pair.
using IdIndex = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

IdIndex MakeRecordIndex(const std::vector<SampleRecord>& records) {
  IdIndex index(records.size());
  for (std::uint32_t i = 0; i < records.size(); ++i) index[i] = {records[i].id, i};
  std::sort(index.begin(), index.end());
  return index;
}

std::pair<IdIndex::const_iterator, IdIndex::const_iterator> WithId(const IdIndex& index, std::uint32_t id) {
  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  return {std::lower_bound(index.begin(), index.end(), Pair{id, 0}),
          std::upper_bound(index.begin(), index.end(), Pair{id, 0xFFFFFFFFu})};
}

// Reads one SampleEntry at offset into record; returns the offset of the next entry, or 0 when the entry does
// not lie wholly inside the table.
std::size_t ReadSampleEntry(const ByteView& table, std::size_t at, SampleRecord& record) {
  if (!table.Has(at, kSampleEntryBytes)) return 0;
  std::size_t format = at + 13;
  if (table.U8(at + 13) == 'E' && table.U8(at + 14) == 'X') {
    format = at + 16 + table.U8(at + 15);
    if (!table.Has(format, kFormatBlockBytes)) return 0;
  }
  record.id = table.BE32(at + 8);
  record.sampleRate = table.BE32(format);
  record.codec = table.U8(format + 12);
  record.bitsPerSample = table.U8(format + 13);
  record.channels = table.U8(format + 14);
  record.streamed = table.U8(format + 15);
  record.streamSource = kSourceNone;
  record.refId = table.BE32(format + 20);
  record.dataOffset = table.BE32(format + 24);
  record.dataSize = table.BE32(format + 28);
  return format + kFormatBlockBytes;
}

// Each streamed record with a refId takes the format of the last other record with that id, as it stands when
// the records are visited in table order. Visiting in that order and copying the record's current values gives
// exactly the "every record compared with every record" rule: a record that names itself is skipped because
// copying itself changes nothing.
void ApplyFormatReferences(std::vector<SampleRecord>& records) {
  const IdIndex index = MakeRecordIndex(records);
  for (std::uint32_t i = 0; i < records.size(); ++i) {
    SampleRecord& record = records[i];
    if (record.refId == 0 || record.streamed == 0) continue;
    auto [first, last] = WithId(index, record.refId);
    if (first == last) continue;
    --last;
    if (last->second == i) {
      if (last == first) continue;
      --last;
    }
    const SampleRecord& source = records[last->second];
    record.sampleRate = source.sampleRate;
    record.codec = source.codec;
    record.bitsPerSample = source.bitsPerSample;
    record.channels = source.channels;
  }
}

}  // namespace

void ParseSampleTable(std::span<const std::uint8_t> bytes, BankState& bank) {
  const ByteView table(bytes);
  if (!table.Has(12, 4)) return;
  const std::uint32_t count = table.BE32(12);
  // Room for what can really be there: an entry is at least 45 bytes long.
  const std::size_t fit = table.size() > kSampleTableEntriesAt
                              ? (table.size() - kSampleTableEntriesAt) / kSampleEntryBytes
                              : 0;
  bank.records.reserve(std::min<std::size_t>(count, fit));
  std::size_t at = kSampleTableEntriesAt;
  for (std::uint32_t k = 0; k < count; ++k) {
    SampleRecord record;
    at = ReadSampleEntry(table, at, record);
    if (at == 0) break;
    bank.records.push_back(record);
  }
  bank.recordCount = static_cast<std::uint32_t>(bank.records.size());

  ApplyFormatReferences(bank.records);

  for (const SampleRecord& record : bank.records) {
    if (record.streamed == 0 && record.refId == 0) ++bank.pass1Count;
    if (record.streamed != 0) ++bank.streamedCount;
  }
}

void ParseStreamTable(std::span<const std::uint8_t> bytes, BankState& bank) {
  const ByteView table(bytes);
  const std::size_t whole =
      table.size() > kStreamTableEntriesAt ? (table.size() - kStreamTableEntriesAt) / kStreamEntryBytes : 0;
  const auto entryCount = static_cast<std::uint32_t>(std::min<std::size_t>(bank.streamedCount, whole));
  if (entryCount == 0 || bank.records.empty()) return;

  // Every match counts: an entry adds the number of records that carry its id.
  const IdIndex records = MakeRecordIndex(bank.records);
  IdIndex entries(entryCount);
  for (std::uint32_t k = 0; k < entryCount; ++k) {
    const std::size_t at = kStreamTableEntriesAt + kStreamEntryBytes * k;
    const std::uint32_t id = table.BE32(at);
    entries[k] = {id, k};
    const auto [first, last] = WithId(records, id);
    const auto matches = static_cast<std::uint32_t>(last - first);
    if ((table.BE32(at + 8) & kStreamSourceBit) != 0) {
      bank.pass3Count += matches;
    } else {
      bank.pass2Count += matches;
    }
  }

  // Each record takes the values of the last entry that names it.
  std::sort(entries.begin(), entries.end());
  for (SampleRecord& record : bank.records) {
    const auto [first, last] = WithId(entries, record.id);
    if (first == last) continue;
    const std::size_t at = kStreamTableEntriesAt + kStreamEntryBytes * std::prev(last)->second;
    const std::uint32_t sizeWord = table.BE32(at + 8);
    record.dataOffset = table.BE32(at + 4);
    record.dataSize = sizeWord & ~kStreamSourceBit;
    record.streamSource = (sizeWord & kStreamSourceBit) != 0 ? kSourcePass3 : kSourcePass2;
  }
}

}  // namespace tarnwell
