/*
 * Checks the sample-table and stream-table parsers by building tables with the archive builder,
 * parsing them into a BankState, and comparing fields, counters and formats against fixed
 * expectations or against ReferenceParse, which spells each rule out as plain loops over every
 * pair. Parse always runs the sample table first and the stream table second on the same
 * BankState, because the stream parse matches its entries against the records and streamedCount
 * that the first parse leaves. ExpectSameBank is the one comparison used against the reference.
 * The random and large-table tests make ids collide far more often than the hand-written cases do.
 */
#include "bank/bank_tables.h"

#include <gtest/gtest.h>

#include <random>

#include "archive_builder/bank_tables.h"
#include "streams/bytes.h"

namespace tarnwell {
namespace {

using builder::BuildSampleTable;
using builder::BuildStreamTable;
using builder::SampleEntrySpec;
using builder::StreamEntrySpec;

// The four format fields that a reference copies, grouped so that one defaulted equality compares
// them together.
struct Format {
  std::uint32_t sampleRate;
  std::uint8_t codec, bitsPerSample, channels;
  bool operator==(const Format&) const = default;
};

Format FormatOf(const SampleRecord& r) { return {r.sampleRate, r.codec, r.bitsPerSample, r.channels}; }

// A sample entry whose format is told apart by its rate.
SampleEntrySpec Entry(std::uint32_t id, std::uint8_t streamed, std::uint32_t refId, std::uint32_t rate) {
  // Deriving codec, bits and channels from the rate ties every format field to the rate: 44100
  // gives codec 44100 % 7 = 0, bits 44100 % 11 = 1 and channels 44100 % 3 = 0.
  SampleEntrySpec e;
  e.id = id;
  e.streamed = streamed;
  e.refId = refId;
  e.sampleRate = rate;
  e.codec = static_cast<std::uint8_t>(rate % 7);
  e.bitsPerSample = static_cast<std::uint8_t>(rate % 11);
  e.channels = static_cast<std::uint8_t>(rate % 3);
  return e;
}

// The stream parse needs the records and streamedCount that the sample parse fills in, so the
// order is fixed. With a null streams, streamSource stays 0 and the pass 2 and pass 3 counters
// stay at zero.
BankState Parse(const std::vector<SampleEntrySpec>& samples, const std::vector<StreamEntrySpec>* streams = nullptr) {
  BankState bank;
  ParseSampleTable(BuildSampleTable(samples), bank);
  if (streams != nullptr) ParseStreamTable(BuildStreamTable(*streams), bank);
  return bank;
}

// The two parsers' rules written out as the literal loops over every pair, on records taken from the specs.
BankState ReferenceParse(const std::vector<SampleEntrySpec>& samples, const std::vector<StreamEntrySpec>& streams) {
  BankState bank;
  for (const SampleEntrySpec& e : samples) {
    // The seventh field, streamSource, starts at 0; only a matching stream entry sets it.
    bank.records.push_back({e.id, e.sampleRate, e.codec, e.bitsPerSample, e.channels, e.streamed, 0, e.refId,
                            e.dataOffset, e.dataSize});
  }
  bank.recordCount = static_cast<std::uint32_t>(bank.records.size());
  // Records are updated in place and in table order. A record naming an earlier one gets that
  // one's already updated format, and one naming a later one gets the format as read. When several
  // records share the id, the last of them is copied because each match overwrites. A record whose
  // refId is its own id matches itself too.
  for (SampleRecord& i : bank.records) {
    if (i.refId == 0 || i.streamed == 0) continue;
    for (const SampleRecord& j : bank.records) {
      if (j.id == i.refId) {
        i.sampleRate = j.sampleRate;
        i.codec = j.codec;
        i.bitsPerSample = j.bitsPerSample;
        i.channels = j.channels;
      }
    }
  }
  // pass1Count counts only non-streamed records without a refId, while streamedCount counts every
  // nonzero streamed value whatever its refId, so a non-streamed record with a refId is in
  // neither.
  for (const SampleRecord& r : bank.records) {
    if (r.streamed == 0 && r.refId == 0) ++bank.pass1Count;
    if (r.streamed != 0) ++bank.streamedCount;
  }
  // Only the first streamedCount stream entries are looked at, or fewer if the table is shorter.
  // Each entry applies to every record with its id, streamed or not, and adds one per match. So
  // two entries naming one record both count, while the later one's offset, size and source are
  // what remain.
  for (std::uint32_t k = 0; k < bank.streamedCount && k < streams.size(); ++k) {
    for (SampleRecord& r : bank.records) {
      if (r.id != streams[k].id) continue;
      r.dataOffset = streams[k].dataOffset;
      r.dataSize = streams[k].dataSize;
      // Source 2 marks a pass 3 entry and 1 a pass 2 entry; 0 stays on any record that no entry
      // names.
      r.streamSource = streams[k].pass3 ? 2 : 1;
      ++(streams[k].pass3 ? bank.pass3Count : bank.pass2Count);
    }
  }
  return bank;
}

void ExpectSameBank(const BankState& got, const BankState& want) {
  // Asserted first so that the loop below indexes both record lists within range.
  ASSERT_EQ(got.records.size(), want.records.size());
  EXPECT_EQ(got.recordCount, want.recordCount);
  EXPECT_EQ(got.streamedCount, want.streamedCount);
  EXPECT_EQ(got.pass1Count, want.pass1Count);
  EXPECT_EQ(got.pass2Count, want.pass2Count);
  EXPECT_EQ(got.pass3Count, want.pass3Count);
  for (std::size_t i = 0; i < got.records.size(); ++i) {
    const SampleRecord& a = got.records[i];
    const SampleRecord& b = want.records[i];
    // One expectation per record covers every field, labelled with the record's 1-based position.
    EXPECT_TRUE(a.id == b.id && FormatOf(a) == FormatOf(b) && a.streamed == b.streamed &&
                a.streamSource == b.streamSource && a.refId == b.refId && a.dataOffset == b.dataOffset &&
                a.dataSize == b.dataSize)
        << "record " << i + 1;
  }
}

TEST(BankTables, ReadsEveryFieldAndTheCounters) {
  // Id, offset and size each have four distinct bytes, so reading them in the wrong byte order or
  // from a shifted position would give a different value.
  SampleEntrySpec a = Entry(0xA1B2C3D4, 0, 0, 44100);
  a.dataOffset = 0x01020304;
  a.dataSize = 0x0A0B0C0D;
  SampleEntrySpec b = Entry(2, 1, 0, 22050);
  b.tagged = true;
  SampleEntrySpec c = Entry(3, 0, 9, 11025);
  c.tagged = true;
  c.extension = std::vector<std::uint8_t>(10, 'E');
  // A streamed value of 7 is kept as read, and as a nonzero value it counts as streamed.
  const SampleEntrySpec d = Entry(4, 7, 0, 8000);
  const BankState bank = Parse({a, b, c, d});
  ASSERT_EQ(bank.recordCount, 4u);
  const SampleRecord& r = bank.records[0];
  EXPECT_EQ(r.id, 0xA1B2C3D4u);
  EXPECT_EQ(FormatOf(r), (Format{44100, 44100 % 7, 44100 % 11, 44100 % 3}));
  EXPECT_EQ(r.dataOffset, 0x01020304u);
  EXPECT_EQ(r.dataSize, 0x0A0B0C0Du);
  EXPECT_EQ(r.streamSource, 0);
  // Entries after a tag of length 0 and one of length 10 are found where those lengths put them.
  EXPECT_EQ(bank.records[1].sampleRate, 22050u);
  EXPECT_EQ(bank.records[2].sampleRate, 11025u);
  EXPECT_EQ(bank.records[2].refId, 9u);
  EXPECT_EQ(bank.records[3].id, 4u);
  EXPECT_EQ(bank.records[3].streamed, 7);
  // A non-streamed record with a refId counts in neither counter.
  EXPECT_EQ(bank.pass1Count, 1u);
  EXPECT_EQ(bank.streamedCount, 2u);
  // No stream table was parsed, so neither stream counter moves.
  EXPECT_EQ(bank.pass2Count + bank.pass3Count, 0u);
}

// Cutting the table and overwriting its stored count shows that the parse reads the lesser of the
// count and the whole entries present. A count of 0x100 or 0xFFFFFFFF over three entries still
// yields three, and a table one byte short drops only the last entry.
TEST(BankTables, CountAndLengthsBoundTheParse) {
  const std::vector<SampleEntrySpec> three = {Entry(1, 0, 0, 1), Entry(2, 0, 0, 2), Entry(3, 0, 0, 3)};
  std::vector<std::uint8_t> table = BuildSampleTable(three);
  struct {
    const char* what;
    std::size_t keep;       // bytes of the table kept
    std::uint32_t count;    // count stored
    std::uint32_t records;  // records expected
  } const cases[] = {
      {"whole", table.size(), 3, 3},
      {"count 0", table.size(), 0, 0},
      {"count below the entries", table.size(), 2, 2},
      {"count 256 over three entries", table.size(), 0x100, 3},
      {"count far beyond the table", table.size(), 0xFFFFFFFF, 3},
      {"last entry cut short", table.size() - 1, 3, 2},
      {"no entries", 36, 3, 0},
      {"count field cut", 15, 3, 0},
      {"empty", 0, 3, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(c.keep));
    // The count sits big-endian in bytes 12 to 15; a table cut below 16 bytes keeps no count and
    // yields no records.
    if (bytes.size() >= 16) StoreBE32(bytes.data() + 12, c.count);
    BankState bank;
    ParseSampleTable(bytes, bank);
    EXPECT_EQ(bank.recordCount, c.records) << c.what;
    EXPECT_EQ(bank.records.size(), c.records) << c.what;
    // Every entry here is non-streamed without a refId, so pass1Count equals the number of records
    // read.
    EXPECT_EQ(bank.pass1Count, c.records) << c.what;
  }
}

TEST(BankTables, RateBytesThatSpellTheTagAreReadAsTheTag) {
  // Without a tag the format block starts at 13, so a rate whose bytes begin with "EX" reads as a tag whose
  // length is the rate's third byte; the format block then starts at 16 + that length.
  std::vector<std::uint8_t> table = BuildSampleTable({Entry(1, 0, 0, 0x45580003)});
  BankState cut;
  ParseSampleTable(table, cut);
  EXPECT_EQ(cut.recordCount, 0u) << "read as tagged, the entry needs 48 bytes and has 45";
  // Padding the table to the 48 bytes that the tagged reading needs lets the same entry parse as
  // tagged.
  table.insert(table.end(), {0, 0, 0});
  BankState bank;
  ParseSampleTable(table, bank);
  ASSERT_EQ(bank.recordCount, 1u);
  EXPECT_EQ(bank.records[0].sampleRate, 0x035A5A5Au) << "the rate's last byte then three filler bytes";
  // A rate below 2^24 starts with a zero byte and can never look like the tag.
  EXPECT_EQ(Parse({Entry(1, 0, 0, 0x00455800)}).records[0].sampleRate, 0x00455800u);
}

TEST(BankTables, FormatReferences) {
  constexpr std::uint32_t kNone = 0;
  struct {
    const char* what;
    std::vector<SampleEntrySpec> entries;
    std::vector<std::uint32_t> rates;  // the rate of each record after the parse
  } const cases[] = {
      {"the last of two records with the id wins",
       {Entry(1, 1, 7, 100), Entry(7, 0, 0, 200), Entry(7, 0, 0, 300)},
       {300, 200, 300}},
      {"a chain: an earlier record is taken as the table gave it",
       {Entry(1, 1, 2, 100), Entry(2, 1, 3, 200), Entry(3, 0, 0, 300)},
       {200, 300, 300}},
      {"a chain: a later record is taken after its own reference",
       {Entry(3, 0, 0, 300), Entry(2, 1, 3, 200), Entry(1, 1, 2, 100)},
       {300, 300, 300}},
      {"a record that names itself is unchanged", {Entry(5, 1, 5, 100)}, {100}},
      {"naming itself after another with its id takes that other's",
       {Entry(5, 0, 0, 100), Entry(5, 1, 5, 200)},
       {100, 100}},
      {"naming itself before another with its id takes that other's",
       {Entry(5, 1, 5, 200), Entry(5, 0, 0, 100)},
       {100, 100}},
      {"a refId that names no record", {Entry(1, 1, 9, 100), Entry(2, 0, 0, 200)}, {100, 200}},
      {"a non-streamed record never takes a format", {Entry(1, 0, 2, 100), Entry(2, 0, 0, 200)}, {100, 200}},
      {"a streamed record without refId keeps its own", {Entry(1, 1, kNone, 100), Entry(0, 0, 0, 200)}, {100, 200}},
  };
  // In the first chain, record 1 is visited while record 2 still has its table rate 200, and
  // record 2 then takes 300. In the reversed order, record 2 takes 300 first and record 1 then
  // takes that.
  for (const auto& c : cases) {
    const BankState bank = Parse(c.entries);
    std::vector<std::uint32_t> rates;
    for (const SampleRecord& r : bank.records) rates.push_back(r.sampleRate);
    EXPECT_EQ(rates, c.rates) << c.what;
    // With no stream entries, the reference checks the format rules and counters alone.
    const std::vector<StreamEntrySpec> none;
    ExpectSameBank(bank, ReferenceParse(c.entries, none));
  }
  // Only the four format fields are copied.
  SampleEntrySpec source = Entry(7, 1, 0, 300);
  source.dataOffset = 11;
  source.dataSize = 12;
  const BankState bank = Parse({Entry(1, 1, 7, 100), source});
  const SampleRecord& r = bank.records[0];
  EXPECT_EQ(FormatOf(r), FormatOf(bank.records[1]));
  EXPECT_EQ(r.id, 1u);
  EXPECT_EQ(r.refId, 7u);
  EXPECT_EQ(r.dataOffset, 0u);
  EXPECT_EQ(r.dataSize, 0u);
}

// Stream entries are given as id, dataOffset, dataSize and the pass 3 flag. Each case lists the
// source and size of every record after both parses, then the two counters.
TEST(BankTables, StreamTable) {
  struct {
    const char* what;
    std::vector<SampleEntrySpec> entries;
    std::vector<StreamEntrySpec> streams;
    std::vector<std::uint8_t> sources;  // streamSource of each record
    std::vector<std::uint32_t> sizes;   // dataSize of each record
    std::uint32_t pass2, pass3;
  } const cases[] = {
      {"bit 31 set: pass 3", {Entry(1, 1, 0, 1)}, {{1, 5, 0x1000, true}}, {2}, {4096}, 0, 1},
      {"bit 31 clear: pass 2", {Entry(1, 1, 0, 1)}, {{1, 5, 0x1000, false}}, {1}, {4096}, 1, 0},
      {"an id on two records: two matches",
       {Entry(4, 1, 0, 1), Entry(4, 1, 0, 2)},
       {{4, 0, 8, false}},
       {1, 1},
       {8, 8},
       2,
       0},
      {"the later entry wins, every match counts",
       {Entry(4, 1, 0, 1), Entry(5, 1, 0, 1)},
       {{4, 0, 8, false}, {4, 0, 9, true}},
       {2, 0},
       {9, 0},
       1,
       1},
      {"a non-streamed record is named all the same",
       {Entry(3, 0, 0, 1), Entry(4, 1, 0, 1)},
       {{3, 0, 6, false}},
       {1, 0},
       {6, 0},
       1,
       0},
      {"an entry that names no record", {Entry(1, 1, 0, 1)}, {{2, 0, 6, true}}, {0}, {0}, 0, 0},
      {"entries beyond the streamed count are ignored",
       {Entry(1, 1, 0, 1), Entry(2, 1, 0, 1), Entry(3, 1, 0, 1)},
       {{1, 0, 1, false}, {2, 0, 2, false}, {3, 0, 3, false}, {1, 0, 4, true}, {2, 0, 5, true}},
       {1, 1, 1},
       {1, 2, 3},
       3,
       0},
      {"no streamed record: the table is not read", {Entry(1, 0, 0, 1)}, {{1, 0, 7, true}}, {0}, {0}, 0, 0},
  };
  // In the five-entry case, three streamed records set streamedCount to 3, so the pass 3 entries
  // for ids 1 and 2 are never read and every size keeps its first value.
  for (const auto& c : cases) {
    const BankState bank = Parse(c.entries, &c.streams);
    std::vector<std::uint8_t> sources;
    std::vector<std::uint32_t> sizes;
    for (const SampleRecord& r : bank.records) {
      sources.push_back(r.streamSource);
      sizes.push_back(r.dataSize);
    }
    EXPECT_EQ(sources, c.sources) << c.what;
    EXPECT_EQ(sizes, c.sizes) << c.what;
    EXPECT_EQ(bank.pass2Count, c.pass2) << c.what;
    EXPECT_EQ(bank.pass3Count, c.pass3) << c.what;
  }
}

// With no records, streamedCount is 0, so nothing from the stream table is applied.
TEST(BankTables, StreamTableWithoutRecordsOrCutShort) {
  BankState empty;
  ParseStreamTable(BuildStreamTable({{1, 2, 3, false}}), empty);
  EXPECT_TRUE(empty.records.empty());
  EXPECT_EQ(empty.pass2Count, 0u);

  // Two streamed records, but the table holds one whole entry and part of another.
  BankState bank;
  ParseSampleTable(BuildSampleTable({Entry(1, 1, 0, 1), Entry(2, 1, 0, 1)}), bank);
  std::vector<std::uint8_t> table = BuildStreamTable({{1, 10, 11, false}, {2, 20, 21, true}});
  // Dropping the last byte leaves the second entry incomplete, and it is not applied although
  // streamedCount is 2.
  table.pop_back();
  ParseStreamTable(table, bank);
  EXPECT_EQ(bank.records[0].dataOffset, 10u);
  EXPECT_EQ(bank.records[1].streamSource, 0);
  EXPECT_EQ(bank.pass2Count, 1u);
  EXPECT_EQ(bank.pass3Count, 0u);
}

// Both parsers against the literal loops on random tables where ids, refIds and stream entries collide often.
TEST(BankTables, MatchesTheLiteralLoopsOnRandomTables) {
  // A fixed seed keeps every round repeatable when a failure is reported.
  std::mt19937 random(2024);
  const auto below = [&](std::uint32_t bound) { return static_cast<std::uint32_t>(random() % bound); };
  for (int round = 0; round < 300; ++round) {
    // Between one and six ids make duplicate ids common. RefIds and stream ids are drawn up to
    // ids, a value that no record has, and a refId of 0 means no reference.
    const std::uint32_t ids = 1 + below(6);
    std::vector<SampleEntrySpec> entries(below(25));
    for (SampleEntrySpec& e : entries) {
      // streamed is 0 with chance 5/9 (1/3, plus 2/3 times 1/3), and otherwise 1 or 2.
      e = Entry(below(ids), static_cast<std::uint8_t>(below(3) == 0 ? 0 : below(3)),
                below(2) == 0 ? 0 : below(ids + 1), 1000 + below(100000));
      e.dataOffset = below(0xFFFFFFFF);
      e.dataSize = below(0xFFFFFFFF);
    }
    std::vector<StreamEntrySpec> streams(below(30));
    // Sizes stay below 2^31, since the stream cases tie bit 31 to the pass 3 flag.
    for (StreamEntrySpec& s : streams) s = {below(ids + 1), below(0xFFFFFFFF), below(0x80000000), below(2) == 0};
    const BankState want = ReferenceParse(entries, streams);
    const BankState got = Parse(entries, &streams);
    SCOPED_TRACE(round);
    ExpectSameBank(got, want);
  }
}

// One id on every record and every stream entry: the pairwise rules would take 10^10 steps here. The counters
// add one per match and so wrap at 32 bits.
TEST(BankTables, LargeTablesWithOneIdEverywhere) {
  // Every record is streamed with id 1 and refId 1, and all 100000 stream entries name id 1.
  constexpr std::uint32_t kRecords = 100000;
  std::vector<SampleEntrySpec> entries(kRecords, Entry(1, 1, 1, 100));
  // Only the last record has rate 200, so finding 200 everywhere shows that each record took the
  // last match.
  entries.back().sampleRate = 200;
  const std::vector<StreamEntrySpec> streams(kRecords, StreamEntrySpec{1, 3, 4, false});
  const BankState bank = Parse(entries, &streams);
  EXPECT_EQ(bank.streamedCount, kRecords);
  // 100000 entries times 100000 matches is 10^10, which wraps to 10^10 mod 2^32 = 1410065408.
  EXPECT_EQ(bank.pass2Count, static_cast<std::uint32_t>(std::uint64_t{kRecords} * kRecords));
  EXPECT_EQ(bank.records.front().sampleRate, 200u);
  EXPECT_EQ(bank.records[kRecords - 2].sampleRate, 200u);
  EXPECT_EQ(bank.records.back().sampleRate, 200u) << "takes the one before it, which took the last";
  // Each stream entry rewrites every record, and all entries carry size 4.
  EXPECT_EQ(bank.records.back().dataSize, 4u);
}

}  // namespace
}  // namespace tarnwell
