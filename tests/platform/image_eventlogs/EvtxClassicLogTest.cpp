#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Text.h"
#include "formats/evtx/Reader.h"
#include "platform/image/EvtxClassicLog.h"
#include "platform/image/ImageFileSystem.h"
#include "platform/image/UnreadableFiles.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::image {
namespace {

namespace fs = std::filesystem;

// One record as a line, every field the classic view hands over.
std::string line(const ClassicEventRecord& r) {
  std::string text = std::to_string(r.recordNumber) + " " + std::to_string(r.eventId) + " " +
                     std::to_string(r.eventType) + " " + std::to_string(r.timeGenerated) + " " + toUtf8(r.sourceName);
  for (const auto& s : r.strings) text += "|" + toUtf8(s);
  return text;
}

std::vector<std::string> readLog(std::unique_ptr<ReadableFile> file, const fs::path& path, unsigned workers,
                                  const EventIdSet* kept = nullptr) {
  EvtxClassicLog log(std::move(file), path, workers);
  EXPECT_TRUE(log.isEvtx());
  if (kept) log.keepOnly(*kept);
  std::vector<std::string> lines;
  for (ClassicEventRecord r; log.next(r);) lines.push_back(line(r));
  return lines;
}

std::vector<std::string> readLog(const fs::path& path, unsigned workers, const EventIdSet* kept = nullptr) {
  return readLog(openHostFile(path), path, workers, kept);
}

// A file whose reads fail from an offset on, as a disk with a bad sector would.
class FailingFile final : public ReadableFile {
 public:
  FailingFile(std::unique_ptr<ReadableFile> file, std::uint64_t failFrom) : file_(std::move(file)), failFrom_(failFrom) {}
  std::uint64_t size() const override { return file_->size(); }
  bool readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    return offset + buffer.size() <= failFrom_ && file_->readAt(offset, buffer);
  }

 private:
  std::unique_ptr<ReadableFile> file_;
  std::uint64_t failFrom_;
};

std::vector<fs::path> corpusLogs() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(korvane::testing::corpusRoot() / "evtx"))
    if (entry.is_regular_file() && entry.path().extension() == ".evtx") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Decoding on worker threads hands over the records one thread gives, in the same order; passing
// over records by their EventID leaves out exactly those whose identifier is not kept (the
// identifiers here: every third one, so each log keeps some and loses some).
TEST(EvtxClassicLog, WorkersAndKeptIdentifiersChangeNothingButWhatIsLeftOut) {
  KORVANE_REQUIRE_CORPUS();
  EventIdSet everyThird;
  for (unsigned id = 0; id < 65536; id += 3) everyThird.add(static_cast<std::uint16_t>(id));
  const auto files = corpusLogs();
  ASSERT_GE(files.size(), 30u);
  std::size_t total = 0, kept = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const auto alone = readLog(path, 0);
    EXPECT_EQ(readLog(path, 3), alone);
    std::vector<std::string> expected;
    for (const std::string& record : alone) {
      const auto id = std::stoul(record.substr(record.find(' ') + 1)) & 0xFFFF;
      if (id % 3 == 0) expected.push_back(record);
    }
    EXPECT_EQ(readLog(path, 0, &everyThird), expected);
    EXPECT_EQ(readLog(path, 2, &everyThird), expected);
    total += alone.size();
    kept += expected.size();
  }
  EXPECT_GT(total, 100000u);
  EXPECT_GT(kept, 10000u);
  EXPECT_LT(kept, total);
}

// A read error ends the log at the chunk it hits: the chunks before it are handed over whole
// and the file is named with the offset, with or without workers.
TEST(EvtxClassicLog, AReadErrorEndsTheLogWhereItHits) {
  KORVANE_REQUIRE_CORPUS();
  const fs::path path = korvane::testing::corpusRoot() / "evtx/log2timeline__plaso/evtx/System.evtx";
  const auto whole = readLog(path, 0);
  const auto bytes = korvane::testing::readFileBytes(path);
  // The records of the first five chunks, as the whole-file reader walks them.
  std::size_t inFiveChunks = 0;
  formats::evtx::EvtxReader reader(formats::ByteView(bytes.data(), bytes.size()));
  while (reader.next())
    if (reader.chunkIndex() < 5) ++inFiveChunks;
  ASSERT_LT(inFiveChunks, whole.size());
  const std::uint64_t sixthChunk = 4096 + 5 * 65536;
  for (const unsigned workers : {0u, 2u}) {
    SCOPED_TRACE(workers);
    takeUnreadableFiles();
    const auto lines = readLog(std::make_unique<FailingFile>(openHostFile(path), sixthChunk + 100), path, workers);
    ASSERT_EQ(lines.size(), inFiveChunks);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), whole.begin()));
    const auto unreadable = takeUnreadableFiles();
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].path, path);
    EXPECT_EQ(unreadable[0].reason, "read error at offset " + std::to_string(sixthChunk));
  }
}

// A log left before its end stops its workers (no hang, nothing read after it is gone); one that
// is not EVTX has nothing to hand over.
TEST(EvtxClassicLog, LeftEarlyOrNotEvtx) {
  KORVANE_REQUIRE_CORPUS();
  const fs::path path = korvane::testing::corpusRoot() / "evtx/log2timeline__plaso/evtx/System.evtx";
  for (int taken : {0, 1, 500}) {
    EvtxClassicLog log(openHostFile(path), path, 2);
    ClassicEventRecord r;
    for (int i = 0; i < taken; ++i) ASSERT_TRUE(log.next(r));
  }
  korvane::testing::TempFolder temp;
  const auto text = temp.write("notes.evtx", std::vector<std::uint8_t>(70000, 'x'));
  EvtxClassicLog log(openHostFile(text), text, 2);
  EXPECT_FALSE(log.isEvtx());
  ClassicEventRecord r;
  EXPECT_FALSE(log.next(r));
}

}  // namespace
}  // namespace korvane::platform::image
