/*
 * Tests for the hive reader, each built on a hive that HiveWriter produces in memory and that
 * Hive::open then reads. Most damage tests patch single 32-bit words of the built file. They reach
 * a cell at 4096 plus its offset (the base block comes first), then 4 more to skip the cell's size
 * word, then the offset of a field within the record. Every opened hive only views its bytes, so
 * each buffer is kept alive for as long as the hive it backs.
 */
#include "formats/regf/Hive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testlib/writers/HiveWriter.h"

namespace korvane::formats::regf {
namespace {

using testing::HiveWriter;
using testing::utf16Bytes;

// A missing view and an empty one both give an empty vector, so tests that must tell them apart
// also check dataIntact or has_value.
std::vector<std::uint8_t> bytesOf(const std::optional<ByteView>& view) {
  if (!view) return {};
  return std::vector<std::uint8_t>(view->data(), view->data() + view->size());
}

std::vector<std::u16string> namesOf(const std::vector<Key>& keys) {
  std::vector<std::u16string> names;
  for (const Key& key : keys) names.push_back(key.name());
  return names;
}

// Writes little-endian with no size check, so offset + 4 must not exceed the buffer's size.
void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Reads through a ByteView and dereferences the result unchecked, so the offset must leave four
// bytes in the buffer.
std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return *ByteView(bytes.data(), bytes.size()).u32(offset);
}

// One key with five values of different kinds, read back through case-insensitive lookups of both
// keys and values.
TEST(Hive, ReadsKeysValuesTimesAndClassNames) {
  HiveWriter writer;
  auto& run = writer.root().key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  run.lastWritten(0x01D2950526B68000).className(u"Shell");
  run.string(u"Tool", u"C:\\tool.exe").dword(u"Count", 7).qword(u"Big", 0x1122334455667788).string(u"", u"default");
  run.multiString(u"List", {u"a", u"bc"});
  const auto bytes = writer.build();

  HiveError error{};
  const auto hive = Hive::open(bytes, &error);
  ASSERT_TRUE(hive);
  EXPECT_FALSE(hive->dirty());
  EXPECT_EQ(hive->root().name(), u"ROOT");

  // Every path component is spelled in a different case from the stored one, and the stored
  // spelling comes back.
  const auto key = hive->openPath(u"SOFTWARE\\microsoft\\Windows\\currentversion\\RUN");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->name(), u"Run");
  EXPECT_EQ(key->lastWritten(), 0x01D2950526B68000u);
  EXPECT_EQ(key->className(), u"Shell");
  EXPECT_TRUE(key->subkeys().empty());

  std::vector<std::uint8_t> scratch;
  const auto tool = key->value(u"TOOL");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->name(), u"Tool");
  EXPECT_EQ(tool->type(), 1u);
  EXPECT_EQ(bytesOf(tool->data(scratch)), utf16Bytes(u"C:\\tool.exe"));
  EXPECT_EQ(bytesOf(key->value(u"Count")->data(scratch)), (std::vector<std::uint8_t>{7, 0, 0, 0}));
  EXPECT_EQ(key->value(u"Big")->dataSize(), 8u);
  EXPECT_EQ(bytesOf(key->value(u"")->data(scratch)), utf16Bytes(u"default"));
  EXPECT_EQ(key->value(u"List")->type(), 7u);
  EXPECT_FALSE(key->value(u"Missing"));

  std::vector<std::u16string> valueNames;
  for (const Value& value : key->values()) valueNames.push_back(value.name());
  // Values come out in the order they were added, the unnamed default value included.
  EXPECT_EQ(valueNames, (std::vector<std::u16string>{u"Tool", u"Count", u"Big", u"", u"List"}));

  EXPECT_FALSE(hive->openPath(u"Software\\Missing"));
  // Leading, doubled and trailing separators are skipped, and an empty path resolves to the root's
  // own cell.
  EXPECT_EQ(hive->openPath(u"\\Software\\\\Microsoft\\")->name(), u"Microsoft");
  EXPECT_EQ(hive->openPath(u"")->cell(), hive->root().cell());
}

// With maxLeafEntries 3 the ten keys split into leaves of 3, 3, 3 and 1 under an ri index; with 4
// they split into 4, 4 and 2. The reader must join the leaves back in order.
TEST(Hive, SubkeysComeInStoredOrderWhateverTheListKind) {
  struct Case {
    const char* label;
    HiveWriter::SubkeyList list;
    std::size_t maxLeafEntries;
  };
  for (const Case& c : {Case{"li", HiveWriter::SubkeyList::IndexLeaf, 100}, Case{"lf", HiveWriter::SubkeyList::FastLeaf, 100},
                        Case{"lh", HiveWriter::SubkeyList::HashLeaf, 100},
                        Case{"ri over lh", HiveWriter::SubkeyList::HashLeaf, 3},
                        Case{"ri over li", HiveWriter::SubkeyList::IndexLeaf, 4}}) {
    SCOPED_TRACE(c.label);
    HiveWriter::Options options;
    options.list = c.list;
    options.maxLeafEntries = c.maxLeafEntries;
    HiveWriter writer(options);
    for (const char16_t* name : {u"delta", u"Alpha", u"charlie", u"Echo", u"bravo", u"golf", u"Foxtrot", u"hotel",
                                 u"india", u"juliet"})
      writer.root().key(u"Parent").key(name);
    const auto bytes = writer.build();
    const auto hive = Hive::open(bytes);
    ASSERT_TRUE(hive);
    const auto parent = hive->openPath(u"parent");
    ASSERT_TRUE(parent);
    // The expected order is alphabetical without regard to case, which is the order the writer
    // stores by default.
    EXPECT_EQ(namesOf(parent->subkeys()),
              (std::vector<std::u16string>{u"Alpha", u"bravo", u"charlie", u"delta", u"Echo", u"Foxtrot", u"golf",
                                           u"hotel", u"india", u"juliet"}));
    EXPECT_EQ(parent->subkey(u"JULIET")->name(), u"juliet");
  }
}

// With sorting turned off, the list is stored in insertion order, and the reader must not sort it
// on its own.
TEST(Hive, EnumerationFollowsTheStoredOrderNotASortedOne) {
  HiveWriter::Options options;
  options.sortSubkeys = false;
  HiveWriter writer(options);
  for (const char16_t* name : {u"zulu", u"alpha", u"mike"}) writer.root().key(name);
  const auto bytes = writer.build();
  EXPECT_EQ(namesOf(Hive::open(bytes)->root().subkeys()), (std::vector<std::u16string>{u"zulu", u"alpha", u"mike"}));
}

// Every size is written under minor versions 3 and 5, since the layout of large data can depend on
// the version.
TEST(Hive, ValueDataOfEverySize) {
  for (const std::uint32_t minor : {3u, 5u}) {
    SCOPED_TRACE(minor);
    HiveWriter::Options options;
    options.minorVersion = minor;
    HiveWriter writer(options);
    std::map<std::u16string, std::vector<std::uint8_t>> expected;
    // The sizes cross the four-byte mark (0 to 5), sit on either side of one limit (16344 and
    // 16345) and go well past a single cell (40000).
    for (const std::size_t size : {0, 1, 2, 3, 4, 5, 16344, 16345, 40000}) {
      std::vector<std::uint8_t> data(size);
      // i * 7 + size makes the bytes of every value differ, so data read from the wrong cell or at
      // a shifted offset cannot match.
      for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + size);
      // The nine values are named va to vi, since expected grows by one entry per size.
      const std::u16string name = u"v" + std::u16string(1, char16_t(u'a' + expected.size()));
      writer.root().value(name, 3, data);
      expected[name] = data;
    }
    const auto bytes = writer.build();
    const auto hive = Hive::open(bytes);
    ASSERT_TRUE(hive);
    std::vector<std::uint8_t> scratch;
    for (const auto& [name, data] : expected) {
      const auto value = hive->root().value(name);
      ASSERT_TRUE(value);
      EXPECT_EQ(value->dataSize(), data.size());
      EXPECT_TRUE(value->dataIntact());
      EXPECT_EQ(bytesOf(value->data(scratch)), data) << data.size() << " bytes";
    }
  }
}

// One name per storage form: Latin characters below 256 are stored one byte per character, CJK
// ones in UTF-16.
TEST(Hive, NamesInOneByteAndInUtf16) {
  HiveWriter writer;
  writer.root().key(u"Gr\u00f6\u00dfe").string(u"\u00c9t\u00e9", u"x");
  writer.root().key(u"\u65e5\u672c").string(u"\u540d\u524d", u"y");
  const auto bytes = writer.build();
  const auto hive = Hive::open(bytes);
  ASSERT_TRUE(hive);
  const auto latin = hive->openPath(u"GR\u00f6\u00dfE");  // only ASCII letters fold
  ASSERT_TRUE(latin);
  EXPECT_EQ(latin->name(), u"Gr\u00f6\u00dfe");
  // Every character of this name fits in one byte, so the writer stores it compressed and the flag
  // is set.
  EXPECT_TRUE(latin->record().flags & key_flag::compressedName);
  EXPECT_FALSE(hive->openPath(u"GR\u00d6\u00dfE"));
  EXPECT_EQ(latin->values().at(0).name(), u"\u00c9t\u00e9");
  const auto wide = hive->openPath(u"\u65e5\u672c");
  ASSERT_TRUE(wide);
  EXPECT_FALSE(wide->record().flags & key_flag::compressedName);
  EXPECT_EQ(wide->values().at(0).name(), u"\u540d\u524d");
}

// Each case gives one reason to refuse a file, and the error code and a non-empty description must
// match it.
TEST(Hive, RefusesWhatIsNotAHive) {
  HiveWriter writer;
  writer.root().key(u"A");
  const auto good = writer.build();
  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    HiveError error;
  };
  // Copies the valid hive and overwrites one word of its base block, so every other field stays
  // valid.
  auto patched = [&](std::size_t offset, std::uint32_t value) {
    auto bytes = good;
    put32(bytes, offset, value);
    return bytes;
  };
  // The offsets patched are: 0, the signature; 28, the file type; 24 and 20, the minor and major
  // version; 36, the root cell's offset.
  std::vector<Case> cases = {
      {"empty", {}, HiveError::TooSmall},
      {"a few bytes", {'r', 'e', 'g', 'f'}, HiveError::TooSmall},
      {"no signature", patched(0, 0x6e696268), HiveError::NotAHive},
      {"a log", patched(28, 6), HiveError::TransactionLog},
      {"version 1.2", patched(24, 2), HiveError::UnsupportedVersion},
      {"version 1.7", patched(24, 7), HiveError::UnsupportedVersion},
      {"version 2.5", patched(20, 2), HiveError::UnsupportedVersion},
      {"root outside the bins", patched(36, 0x7FFFFFF0), HiveError::BadRootKey},
      {"root on a value list", patched(36, 0), HiveError::BadRootKey},
      {"base block only", std::vector<std::uint8_t>(good.begin(), good.begin() + 4096), HiveError::TooSmall},
  };
  for (const Case& c : cases) {
    HiveError error{};
    EXPECT_FALSE(Hive::open(c.bytes, &error)) << c.label;
    EXPECT_EQ(error, c.error) << c.label;
    EXPECT_STRNE(describe(error), "") << c.label;
  }
}

// Dirty is reported both when the two sequence numbers differ and when the base block's checksum
// fails to match.
TEST(Hive, DirtyWhenSequenceNumbersDifferOrTheChecksumFails) {
  HiveWriter writer;
  const auto clean = writer.build();
  EXPECT_FALSE(Hive::open(clean)->dirty());

  auto unfinished = clean;
  put32(unfinished, 4, 2);  // primary sequence number; the checksum is redone below
  std::uint32_t sum = 0;
  // The checksum is the XOR of the first 127 little-endian words, bytes 0 to 507, stored at 508.
  for (std::size_t i = 0; i < 508; i += 4) sum ^= get32(unfinished, i);
  put32(unfinished, 508, sum);
  EXPECT_TRUE(Hive::open(unfinished)->dirty());

  auto badChecksum = clean;
  // Flipping one bit of the stored checksum leaves the sequence numbers equal, so this case tests
  // the checksum alone.
  put32(badChecksum, 508, get32(clean, 508) ^ 1);
  const auto hive = Hive::open(badChecksum);
  ASSERT_TRUE(hive);  // read as it stands
  EXPECT_TRUE(hive->dirty());
  EXPECT_FALSE(hive->baseBlock().checksumValid);
}

// Each case damages one cell of the same hive; only what lives in that cell is lost.
TEST(Hive, ADamagedCellLosesOnlyItsOwnKeyOrValue) {
  HiveWriter writer;
  auto& parent = writer.root().key(u"Parent");
  for (const char16_t* name : {u"A", u"B", u"C"}) parent.key(name).string(u"Name", name);
  parent.string(u"First", u"one").value(u"Blob", 3, std::vector<std::uint8_t>(64, 0xAB)).string(u"Last", u"three");
  std::map<std::u16string, std::uint32_t> cells;
  const auto good = writer.build(&cells);
  const std::size_t bins = 4096;

  // Opens a fresh hive on each call and keeps only the cell number, so no hive outlives the
  // lambda.
  auto valueCellOf = [&](const std::vector<std::uint8_t>& bytes, std::u16string_view name) {
    return Hive::open(bytes)->openPath(u"Parent")->value(name)->cell();
  };
  const std::uint32_t parentCell = cells.at(u"Parent");
  const std::uint32_t blobCell = valueCellOf(good, u"Blob");
  // Word 8 of the value record holds the offset of its data cell.
  const std::uint32_t blobData = get32(good, bins + blobCell + 4 + 8);
  // Words 28 and 40 of the key record hold the offsets of its sub-key list and of its value list.
  const std::uint32_t subkeyList = get32(good, bins + parentCell + 4 + 28);
  const std::uint32_t valueList = get32(good, bins + parentCell + 4 + 40);

  struct Case {
    const char* label;
    std::size_t offset;  // in the file
    std::uint32_t value;
    std::vector<std::u16string> subkeys;
    std::vector<std::u16string> values;
    bool blobIntact;
  };
  const std::vector<std::u16string> allKeys{u"A", u"B", u"C"};
  const std::vector<std::u16string> allValues{u"First", u"Blob", u"Last"};
  // A positive cell size marks a cell free (0x100 and 16 below) and -16 makes it too small. Counts
  // that claim more entries than their lists hold lose nothing, since every key and value stays
  // readable.
  const std::vector<Case> cases = {
      {"undamaged", 0, get32(good, 0), allKeys, allValues, true},
      {"key B's signature", bins + cells.at(u"Parent\\B") + 4, 0x4242, {u"A", u"C"}, allValues, true},
      {"key B's cell freed", bins + cells.at(u"Parent\\B"), 0x100, {u"A", u"C"}, allValues, true},
      {"key B's name longer than its cell", bins + cells.at(u"Parent\\B") + 4 + 72, 0x4000, {u"A", u"C"}, allValues,
       true},
      {"list entry points outside the hive", bins + subkeyList + 4 + 4 + 8, 0x7FFFFFF0, {u"A", u"C"}, allValues, true},
      {"list claims 200 entries", bins + subkeyList + 4 + 2, (get32(good, bins + subkeyList + 4 + 2) & 0xFFFF0000) | 200, allKeys, allValues, true},
      {"key claims 200 sub-keys", bins + parentCell + 4 + 20, 200, allKeys, allValues, true},
      {"sub-key list is not a list", bins + subkeyList + 4, 0x3030, {}, allValues, true},
      {"Blob's data cell too small", bins + blobData, static_cast<std::uint32_t>(-16), allKeys, allValues, false},
      {"Blob's data offset is nil", bins + blobCell + 4 + 8, 0xFFFFFFFF, allKeys, allValues, false},
      {"Blob says inline with 64 bytes", bins + blobCell + 4 + 4, 0x80000040, allKeys, allValues, false},
      {"Blob's signature", bins + blobCell + 4, 0x5858, allKeys, {u"First", u"Last"}, true},
      {"key claims 200 values", bins + parentCell + 4 + 36, 200, allKeys, allValues, true},
      {"value list outside the hive", bins + parentCell + 4 + 40, 0x7FFFFFF0, allKeys, {}, true},
      {"value list freed", bins + valueList, 16, allKeys, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto bytes = good;
    put32(bytes, c.offset, c.value);
    const auto hive = Hive::open(bytes);
    ASSERT_TRUE(hive);
    const auto key = hive->openPath(u"Parent");
    ASSERT_TRUE(key);
    EXPECT_EQ(namesOf(key->subkeys()), c.subkeys);
    std::vector<std::u16string> values;
    for (const Value& value : key->values()) values.push_back(value.name());
    EXPECT_EQ(values, c.values);
    // Checked only when Blob is still listed; its data must be refused exactly when the case
    // damages it.
    if (const auto blob = key->value(u"Blob")) {
      std::vector<std::uint8_t> scratch;
      EXPECT_EQ(blob->dataIntact(), c.blobIntact);
      EXPECT_EQ(blob->data(scratch).has_value(), c.blobIntact);
    }
    // A sibling's own cells are untouched, so its value must still read in full whatever was
    // damaged beside it.
    if (const auto a = key->subkey(u"A")) {
      std::vector<std::uint8_t> scratch;
      EXPECT_EQ(bytesOf(a->value(u"Name")->data(scratch)), utf16Bytes(u"A"));
    }
  }
}

// A 40000-byte value is stored as a record pointing to a list of segments, and each case breaks
// one link of that chain.
TEST(Hive, DamagedBigDataIsRefusedNotOverread) {
  HiveWriter writer;
  writer.root().value(u"Big", 3, std::vector<std::uint8_t>(40000, 0x5A));
  const auto good = writer.build();
  const auto cellOfValue = Hive::open(good)->root().value(u"Big")->cell();
  // Word 8 of the value record points to the data record, whose word 4 points to the segment list.
  const std::uint32_t record = get32(good, 4096 + cellOfValue + 4 + 8);
  const std::uint32_t list = get32(good, 4096 + record + 4 + 4);
  struct Case {
    const char* label;
    std::size_t offset;
    std::uint32_t value;
  };
  for (const Case& c : {Case{"too few segments", 4096 + record + 4, 0x00026264},  // "db", 2 segments
                        Case{"segment list outside", 4096 + record + 4 + 4, 0x7FFFFFF0},
                        Case{"segment outside", 4096 + list + 4 + 4, 0x7FFFFFF0},
                        Case{"declared size beyond the segments", 4096 + cellOfValue + 4 + 4, 60000}}) {
    SCOPED_TRACE(c.label);
    auto bytes = good;
    put32(bytes, c.offset, c.value);
    const auto value = Hive::open(bytes)->root().value(u"Big");
    ASSERT_TRUE(value);
    std::vector<std::uint8_t> scratch;
    EXPECT_FALSE(value->data(scratch));
    EXPECT_FALSE(value->dataIntact());
  }
}

// Keys are added B before A, but the walk reports A first: it goes depth first through the stored,
// sorted order, starting from the root's empty path.
TEST(Hive, WalkVisitsDepthFirstAndSurvivesLoops) {
  HiveWriter writer;
  writer.root().key(u"B\\B1");
  writer.root().key(u"A\\A2\\deep");
  writer.root().key(u"A\\A1");
  std::map<std::u16string, std::uint32_t> cells;
  auto bytes = writer.build(&cells);

  std::vector<std::u16string> paths;
  walkKeys(Hive::open(bytes)->root(), [&](const Key&, std::u16string_view path) {
    paths.emplace_back(path);
    return true;
  });
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"", u"A", u"A\\A1", u"A\\A2", u"A\\A2\\deep", u"B", u"B\\B1"}));

  // A1's one sub-key becomes the root: a loop back to an ancestor.
  const std::uint32_t a2 = cells.at(u"A\\A2");
  // The first entry of A2's sub-key list, past the list's size, signature and count words, is
  // pointed at the root.
  const std::uint32_t list = get32(bytes, 4096 + a2 + 4 + 28);
  put32(bytes, 4096 + list + 4 + 4, cells.at(u""));
  paths.clear();
  walkKeys(Hive::open(bytes)->root(), [&](const Key&, std::u16string_view path) {
    paths.emplace_back(path);
    return true;
  });
  // The root is not entered again, and deep can no longer be reached, but the rest of the walk
  // goes on.
  EXPECT_EQ(paths, (std::vector<std::u16string>{u"", u"A", u"A\\A1", u"A\\A2", u"B", u"B\\B1"}));

  std::size_t visited = 0;
  // Returning false from the callback stops the walk at once, here on the third key.
  walkKeys(Hive::open(bytes)->root(), [&](const Key&, std::u16string_view) { return ++visited < 3; });
  EXPECT_EQ(visited, 3u);
}

// Lists that share their entries make a tree of 2^24 paths out of 48 keys; the walk stops
// after as many entries as the hive has room for.
TEST(Hive, WalkIsBoundedWhenListsShareKeys) {
  HiveWriter writer;
  std::u16string path;
  // Level n adds an A and a B under the previous A, so 24 levels give 48 keys in a single chain of
  // A's.
  for (int level = 0; level < 24; ++level) {
    writer.root().key(path + u"A");
    writer.root().key(path + u"B");
    path += u"A\\";
  }
  std::map<std::u16string, std::uint32_t> cells;
  auto bytes = writer.build(&cells);
  // Every list's second entry (B) becomes its first (A).
  for (const auto& [keyPath, cell] : cells) {
    // For each A, the parent path drops its last two characters, a backslash and the A; the
    // top-level A has the root as its parent.
    if (keyPath.empty() || keyPath.back() != u'A') continue;
    const std::u16string parent = keyPath.size() > 1 ? keyPath.substr(0, keyPath.size() - 2) : u"";
    const std::uint32_t list = get32(bytes, 4096 + cells.at(parent) + 4 + 28);
    // 4 + 4 skips the cell size and the list's header, and 8 more skips the first eight-byte
    // entry, so the second entry's offset is overwritten.
    put32(bytes, 4096 + list + 4 + 4 + 8, cell);
  }
  const auto hive = Hive::open(bytes);
  ASSERT_TRUE(hive);
  ASSERT_EQ(namesOf(hive->openPath(u"A")->subkeys()), (std::vector<std::u16string>{u"A", u"A"}));
  std::size_t visited = 0;
  walkKeys(hive->root(), [&](const Key&, std::u16string_view) { return ++visited, true; });
  EXPECT_GT(visited, 48u);
  // More than 48 shows that shared entries were followed more than once; below one visit per 80
  // bytes of file shows the walk stopped long before 2^24.
  EXPECT_LT(visited, bytes.size() / 80);
}

}  // namespace
}  // namespace korvane::formats::regf
