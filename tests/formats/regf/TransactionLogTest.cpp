#include "formats/regf/TransactionLog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "HiveDump.h"
#include "formats/regf/BaseBlock.h"
#include "formats/regf/Marvin32.h"

namespace korvane::formats::regf {
namespace {

std::filesystem::path yarpHives() { return testing::corpusRoot() / "registry" / "msuhanov__yarp" / "hives_for_tests"; }

// Windows's own replay is the oracle: the hive after our replay must read exactly as the
// copy Windows wrote after replaying the same logs.
TEST(TransactionLog, ReplayReadsExactlyAsWindowsRecoveredIt) {
  KORVANE_REQUIRE_CORPUS();
  struct Case {
    const char* hive;
    const char* recoveredByWindows;
    std::vector<std::size_t> logsApplied;
  };
  for (const Case& c : {Case{"NewDirtyHive1/NewDirtyHive", "NewDirtyHive1/RecoveredHive_Windows10", {1, 2}},
                        Case{"OldDirtyHive/OldDirtyHive", "OldDirtyHive/RecoveredHive_Windows7", {1}},
                        // The same write with a damaged base block in the hive: the log's copy stands in.
                        Case{"BadBaseBlockHive/BadBaseBlockHive", "OldDirtyHive/RecoveredHive_Windows7", {1}}}) {
    SCOPED_TRACE(c.hive);
    const auto hiveBytes = testing::readFileBytes(yarpHives() / c.hive);
    const auto logs = readLogsBeside(yarpHives() / c.hive);
    const auto recovered = replayTransactionLogs(hiveBytes, spansOf(logs));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->logsApplied, c.logsApplied);

    const auto windowsBytes = testing::readFileBytes(yarpHives() / c.recoveredByWindows);
    const auto ours = Hive::open(recovered->bytes);
    const auto windows = Hive::open(windowsBytes);
    ASSERT_TRUE(ours && windows);
    EXPECT_FALSE(ours->dirty());
    const auto ourLines = dumpHive(*ours);
    EXPECT_EQ(ourLines, dumpHive(*windows));
    EXPECT_GT(ourLines.size(), 5u);
    if (const auto asItStands = Hive::open(hiveBytes)) {
      EXPECT_NE(dumpHive(*asItStands), ourLines);
    }
  }
}

TEST(TransactionLog, BadLogsAreIgnored) {
  KORVANE_REQUIRE_CORPUS();
  // BadLogHive1: the log's checksum; 2: its dirty vector's signature; 3: both new-format logs'
  // checksums. EmptyHive and the recovered copies are clean: nothing to replay.
  for (const char* hive : {"BadLogHive1/BadLogHive", "BadLogHive2/BadLogHive", "BadLogHive3/BadLogHive",
                           "NewDirtyHive1/RecoveredHive_Windows10", "EmptyHive"}) {
    SCOPED_TRACE(hive);
    const auto hiveBytes = testing::readFileBytes(yarpHives() / hive);
    ASSERT_FALSE(hiveBytes.empty());
    const auto logs = readLogsBeside(yarpHives() / hive);
    EXPECT_FALSE(replayTransactionLogs(hiveBytes, spansOf(logs)));
  }
}

TEST(TransactionLog, NewFormatStopsAtTheFirstDamagedOrMissingEntry) {
  KORVANE_REQUIRE_CORPUS();
  const auto hive = testing::readFileBytes(yarpHives() / "NewDirtyHive1/NewDirtyHive");
  const auto logs = readLogsBeside(yarpHives() / "NewDirtyHive1/NewDirtyHive");
  ASSERT_EQ(logs.size(), 3u);
  const auto full = replayTransactionLogs(hive, spansOf(logs));
  ASSERT_TRUE(full);

  // LOG2 cut in its first entry: only LOG1's entry (sequence 2) is applied.
  auto cut = logs;
  cut[2].resize(1024);
  const auto partial = replayTransactionLogs(hive, spansOf(cut));
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->logsApplied, (std::vector<std::size_t>{1}));
  EXPECT_NE(dumpHive(*Hive::open(partial->bytes)), dumpHive(*Hive::open(full->bytes)));

  // A changed byte in LOG1's page: its hash fails, the first sequence number is missing and
  // nothing applies.
  auto tampered = logs;
  tampered[1][2048] ^= 0x01;
  EXPECT_FALSE(replayTransactionLogs(hive, spansOf(tampered)));

  // The logs given in the other order replay the same way: entries go by sequence number.
  const std::vector<std::vector<std::uint8_t>> swapped{logs[0], logs[2], logs[1]};
  const auto reordered = replayTransactionLogs(hive, spansOf(swapped));
  ASSERT_TRUE(reordered);
  EXPECT_EQ(reordered->bytes, full->bytes);
}

void putU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putU64(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Gives a base block the sequence numbers `primary` and `secondary`, with its checksum.
void setSequences(std::vector<std::uint8_t>& file, std::uint32_t primary, std::uint32_t secondary) {
  putU32(file, 4, primary);
  putU32(file, 8, secondary);
  putU32(file, 508, *baseBlockChecksum(ByteView(file.data(), file.size())));
}

// Renumbers a real new-format log so that its entries run from `first` on, each with its
// hashes made again, as Windows would have written the same pages under those numbers.
std::vector<std::uint8_t> renumberLog(std::vector<std::uint8_t> log, std::uint32_t first) {
  setSequences(log, first, first);
  std::uint32_t sequence = first;
  for (std::size_t offset = 512; offset + 40 <= log.size(); ++sequence) {
    const ByteView entry(log.data() + offset, log.size() - offset);
    if (!entry.matches(0, "HvLE")) break;
    const std::uint32_t size = *entry.u32(4);
    putU32(log, offset + 12, sequence);
    putU64(log, offset + 32, marvin32(ByteView(log.data() + offset, 32)));
    offset += size;
  }
  return log;
}

// Windows applies the log that was started first even when its entries begin after the hive's
// secondary sequence number (the hive was written in between without its base block), then the
// other log when it carries on without a gap. The renumbered logs of a real dirty hive must
// then give what Windows recovered from the same pages.
TEST(TransactionLog, NewFormatStartsAtTheFirstLogNotAtTheHivesNumber) {
  KORVANE_REQUIRE_CORPUS();
  auto hive = testing::readFileBytes(yarpHives() / "NewDirtyHive1/NewDirtyHive");
  const auto logs = readLogsBeside(yarpHives() / "NewDirtyHive1/NewDirtyHive");
  // A hive views its bytes: they must outlive it.
  const auto recoveredBytes = testing::readFileBytes(yarpHives() / "NewDirtyHive1/RecoveredHive_Windows10");
  const auto windows = Hive::open(recoveredBytes);
  ASSERT_TRUE(windows);
  const auto windowsLines = dumpHive(*windows);
  // LOG1 holds one entry and LOG2 three.
  struct Case {
    const char* what;
    std::uint32_t hiveSequence, log1First, log2First;
    std::vector<std::size_t> logsApplied;
    std::uint32_t lastSequence;
    std::optional<bool> readsAsWindows;  // nothing: the pages go in another order than Windows wrote them
  };
  for (const Case& c : {
           Case{"entries from 287 on a hive at 255", 255, 287, 288, {1, 2}, 290, true},
           Case{"LOG2 started first", 255, 290, 287, {2, 1}, 290, std::nullopt},
           Case{"the numbers wrap around", 0xFFFFFFFEu, 0xFFFFFFFFu, 0, {1, 2}, 2, true},
           Case{"a gap between the logs", 255, 287, 289, {1}, 287, false},
           Case{"LOG1 older than the hive", 255, 254, 288, {2}, 290, std::nullopt},
       }) {
    SCOPED_TRACE(c.what);
    setSequences(hive, c.hiveSequence + 1, c.hiveSequence);
    const std::vector<std::vector<std::uint8_t>> renumbered{logs[0], renumberLog(logs[1], c.log1First),
                                                            renumberLog(logs[2], c.log2First)};
    const auto recovered = replayTransactionLogs(hive, spansOf(renumbered));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->logsApplied, c.logsApplied);
    const auto ours = Hive::open(recovered->bytes);
    ASSERT_TRUE(ours);
    EXPECT_FALSE(ours->dirty());
    EXPECT_EQ(*ByteView(recovered->bytes.data(), recovered->bytes.size()).u32(8), c.lastSequence);
    if (c.readsAsWindows) {
      EXPECT_EQ(dumpHive(*ours) == windowsLines, *c.readsAsWindows);
    }
  }
}

// A real SYSTEM hive at 1621 whose logs begin at 2107 (LOG1 2107-2110, LOG2 2111-2130): the
// case above as Windows left it on disk.
TEST(TransactionLog, RealHiveWithMissingEntriesTakesBothLogs) {
  KORVANE_REQUIRE_CORPUS();
  const auto folder = testing::corpusRoot() / "registry" / "mkorman90__regipy";
  testing::TempFolder temp;
  std::vector<std::vector<std::uint8_t>> files;
  for (const char* name : {"SYSTEM_B.xz", "SYSTEM_B.LOG1.xz", "SYSTEM_B.LOG2.xz"}) {
    const auto unpacked = unpackXz(folder / name, temp);
    if (!unpacked) GTEST_SKIP() << "xz is not available";
    files.push_back(testing::readFileBytes(*unpacked));
  }
  const std::vector<std::vector<std::uint8_t>> logs{{}, files[1], files[2]};
  const auto recovered = replayTransactionLogs(files[0], spansOf(logs));
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->logsApplied, (std::vector<std::size_t>{1, 2}));
  const ByteView base(recovered->bytes.data(), recovered->bytes.size());
  EXPECT_EQ(*base.u32(4), 2130u);
  EXPECT_EQ(*base.u32(8), 2130u);
  const auto ours = Hive::open(recovered->bytes);
  const auto stale = Hive::open(files[0]);
  ASSERT_TRUE(ours && stale);
  const auto lines = dumpHive(*ours);
  EXPECT_NE(lines, dumpHive(*stale));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.ends_with("<damaged>"); }),
            0);
}

TEST(TransactionLog, OldFormatNeedsAllItsPages) {
  KORVANE_REQUIRE_CORPUS();
  const auto hive = testing::readFileBytes(yarpHives() / "OldDirtyHive/OldDirtyHive");
  auto logs = readLogsBeside(yarpHives() / "OldDirtyHive/OldDirtyHive");
  logs[1].resize(logs[1].size() - 512);
  EXPECT_FALSE(replayTransactionLogs(hive, spansOf(logs)));
}

TEST(TransactionLog, LogFormatIsToldByTheBaseBlock) {
  KORVANE_REQUIRE_CORPUS();
  EXPECT_EQ(transactionLogFormat(testing::readFileBytes(yarpHives() / "NewDirtyHive1/NewDirtyHive.LOG1")),
            LogFormat::New);
  EXPECT_EQ(transactionLogFormat(testing::readFileBytes(yarpHives() / "OldDirtyHive/OldDirtyHive.LOG1")),
            LogFormat::Old);
  EXPECT_EQ(transactionLogFormat(testing::readFileBytes(yarpHives() / "OldDirtyHive/OldDirtyHive")), LogFormat::None);
  EXPECT_EQ(transactionLogFormat(testing::readFileBytes(yarpHives() / "BadLogHive1/BadLogHive.LOG1")),
            LogFormat::None);
  EXPECT_EQ(transactionLogFormat({}), LogFormat::None);
}

TEST(TransactionLog, LogsAreFoundBesideTheHiveIgnoringCase) {
  const std::vector<std::u16string> siblings{u"NTUSER.DAT", u"ntuser.dat.log1", u"NTUSER.DAT.LOG1", u"ntuser.DAT.Log2",
                                             u"NTUSER.DAT.LOG1.bak", u"other.LOG"};
  const auto found = findTransactionLogs(u"NTUSER.DAT", siblings);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_FALSE(found[0]);
  EXPECT_EQ(found[1], 2u);  // the exact spelling wins
  EXPECT_EQ(found[2], 3u);
  EXPECT_EQ(findTransactionLogs(u"ntuser.dat", siblings)[1], 1u);
}

TEST(Marvin32, MatchesTheHashesOfARealLogEntry) {
  KORVANE_REQUIRE_CORPUS();
  const auto log = testing::readFileBytes(yarpHives() / "NewDirtyHive1/NewDirtyHive.LOG1");
  const ByteView entry = ByteView(log.data(), log.size()).from(512);
  const std::uint32_t size = *entry.u32(4);
  EXPECT_EQ(marvin32(*entry.sub(40, size - 40)), *entry.u64(24));
  EXPECT_EQ(marvin32(*entry.sub(0, 32)), *entry.u64(32));
  // Tails of one to three bytes take the padding byte above them.
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_NE(marvin32(ByteView(bytes, 1)), marvin32(ByteView(bytes, 2)));
  EXPECT_NE(marvin32(ByteView(bytes, 2)), marvin32(ByteView(bytes, 3)));
}

}  // namespace
}  // namespace korvane::formats::regf
