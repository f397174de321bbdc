// The reader over the real logs of the corpus.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Text.h"
#include "formats/evt/EventLogRecord.h"
#include "formats/evt/Reader.h"
#include "formats/evtx/Reader.h"
#include "formats/evtx/XmlRendering.h"
#include "CopiedChunks.h"
#include "testlib/TestFiles.h"

namespace korvane::formats::evtx {
namespace {

namespace fs = std::filesystem;
using korvane::testing::corpusRoot;
using korvane::testing::readFileBytes;

// withHeader counts every record next() gave and rendered those whose XML rendered. textBytes sums
// xml.size(), which counts UTF-16 units.
struct Counted {
  std::uint64_t rendered = 0;
  std::uint64_t withHeader = 0;
  std::uint64_t textBytes = 0;
};

// Every record rendered from template plans and, once, token by token: the same text.
Counted countRecords(EvtxReader& reader, bool walkToo) {
  Counted c;
  std::u16string xml;
  TextBuffer walked;
  EventFields fields;
  while (reader.next()) {
    ++c.withHeader;
    xml.clear();
    const bool xmlOk = reader.renderXml(xml);
    const bool fieldsOk = reader.readFields(fields);
    EXPECT_EQ(xmlOk, fieldsOk);
    // Done on the first pass only; the chunked pass compares totals instead.
    if (walkToo) {
      walked.clear();
      XmlWriter walker(walked);
      EXPECT_EQ(reader.expand(walker), xmlOk);
      EXPECT_TRUE(walked.view() == xml) << reader.record().id;
    }
    if (xmlOk) ++c.rendered;
    c.textBytes += xml.size();
  }
  return c;
}

// Reads the whole file once with the token walk, then again chunk by chunk through copies that
// CopiedChunks makes. All three totals must match, so both access paths see the same records.
Counted countRecords(const std::vector<std::uint8_t>& bytes) {
  EvtxReader reader(ByteView(bytes.data(), bytes.size()));
  const Counted c = countRecords(reader, true);
  // Read a chunk at a time: the same.
  CopiedChunks chunks(bytes);
  EvtxReader chunked = chunks.reader();
  const Counted again = countRecords(chunked, false);
  EXPECT_EQ(again.withHeader, c.withHeader);
  EXPECT_EQ(again.rendered, c.rendered);
  EXPECT_EQ(again.textBytes, c.textBytes);
  return c;
}

TEST(EvtxCorpus, RecordCountsOfDamagedLogs) {
  KORVANE_REQUIRE_CORPUS();
  const struct {
    const char* file;
    std::uint64_t records;
  } cases[] = {
      {"sample-with-irregular-bool-values.evtx", 3028},
      {"2-vss_0-Microsoft-Windows-RemoteDesktopServices-RdpCoreTS%4Operational.evtx", 1910},
      {"2-vss_0-Microsoft-Windows-TerminalServices-RemoteConnectionManager%4Operational.evtx", 1774},
      {"2-vss_7-System.evtx", 1160},
      {"E_Windows_system32_winevt_logs_Microsoft-Windows-Shell-Core%4Operational.evtx", 1146},
      {"E_Windows_system32_winevt_logs_Microsoft-Windows-CAPI2%4Operational.evtx", 340},
      {"Application_no_crc32.evtx", 17},
      {"post-Security.evtx", 126},
      {"Microsoft-Windows-HelloForBusiness%4Operational.evtx", 6},
      {"Microsoft-Windows-LanguagePackSetup%4Operational.evtx", 17},
      // Records of plain elements (no template), as forwarded events are written.
      {"MSExchange_Management_wec.evtx", 1},
  };
  // Each file name is looked up under the corpus folder; the count pinned is the rendered one.
  for (const auto& c : cases) {
    const auto bytes = readFileBytes(corpusRoot() / "evtx/omerbenamram__evtx" / c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(countRecords(bytes).rendered, c.records) << c.file;
  }
}

TEST(EvtxCorpus, ServiceControlManagerRecordAsEvtRenderGivesIt) {
  KORVANE_REQUIRE_CORPUS();
  const auto bytes =
      readFileBytes(corpusRoot() / "evtx/AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan/System.evtx");
  ASSERT_FALSE(bytes.empty());
  EvtxReader reader(ByteView(bytes.data(), bytes.size()));
  ASSERT_TRUE(reader.next());
  std::u16string xml;
  ASSERT_TRUE(reader.renderXml(xml));
  // The first record rendered in full. The optional EventSourceName and Qualifiers appear, and
  // Binary is shown as uppercase hex.
  EXPECT_EQ(toUtf8(xml),
            "<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System>"
            "<Provider Name='Service Control Manager' Guid='{555908d1-a6d7-4695-8e1e-26931d2012f4}' "
            "EventSourceName='Service Control Manager'/><EventID Qualifiers='16384'>7036</EventID><Version>0</Version>"
            "<Level>4</Level><Task>0</Task><Opcode>0</Opcode><Keywords>0x8080000000000000</Keywords>"
            "<TimeCreated SystemTime='2014-03-21T19:14:08.901726500Z'/><EventRecordID>1</EventRecordID><Correlation/>"
            "<Execution ProcessID='520' ThreadID='580'/><Channel>System</Channel><Computer>WIN-HRJHA99CCDO</Computer>"
            "<Security/></System><EventData><Data Name='param1'>Windows Event Log</Data><Data Name='param2'>stopped</Data>"
            "<Binary>4500760065006E0074004C006F0067002F0031000000</Binary></EventData></Event>");
}

TEST(EvtxCorpus, LogonAndLogoffFieldsForTheClassicView) {
  KORVANE_REQUIRE_CORPUS();
  const auto bytes = readFileBytes(corpusRoot() / "evtx/omerbenamram__evtx/post-Security.evtx");
  ASSERT_FALSE(bytes.empty());
  EvtxReader reader(ByteView(bytes.data(), bytes.size()));
  EventFields fields;
  int seen = 0;
  while (reader.next()) {
    // Only the records with these two IDs are checked; the ID is the record's own, not the event
    // ID.
    if (reader.record().id != 117 && reader.record().id != 123) continue;
    ASSERT_TRUE(reader.readFields(fields));
    ++seen;
    // stringList gives the event's strings in the order the classic view lists them.
    const auto strings = fields.stringList();
    EXPECT_EQ(toUtf8(fields.sourceName()), "Microsoft-Windows-Security-Auditing");
    EXPECT_EQ(fields.keywords & 0x0020000000000000ULL, 0x0020000000000000ULL);  // audit success
    if (reader.record().id == 117) {
      EXPECT_EQ(fields.eventId, 4648u);
      ASSERT_EQ(strings.size(), 14u);
      EXPECT_EQ(toUtf8(strings[2]), "WORKGROUP");
      EXPECT_EQ(toUtf8(strings[5]), "John");
      EXPECT_EQ(toUtf8(strings[10]), "0x190");
    } else {
      EXPECT_EQ(fields.eventId, 4647u);
      ASSERT_EQ(strings.size(), 4u);
      EXPECT_EQ(toUtf8(strings[1]), "John");
      EXPECT_EQ(toUtf8(strings[2]), "John-PC");
      EXPECT_EQ(toUtf8(strings[3]), "0x33b8e");
    }
  }
  // Both records must be found, so the loop cannot pass by skipping everything.
  EXPECT_EQ(seen, 2);
}

// Every log of the corpus, the winevt\Logs folders packed in .7z archives included: read to the
// end with no crash, hang or sanitizer report, by this reader and by the .Evt reader (whose
// files go through this one too).
TEST(EvtxCorpus, EveryLogReadsToTheEnd) {
  KORVANE_REQUIRE_CORPUS();
  korvane::testing::TempFolder temp;
  std::vector<fs::path> files;
  // Every .Evt file is taken whatever its extension.
  for (const auto& entry : fs::recursive_directory_iterator(corpusRoot() / "evt"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  bool unpacked = false;
  for (const auto& entry : fs::recursive_directory_iterator(corpusRoot() / "evtx")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext == ".evtx") files.push_back(entry.path());
    if (ext == ".7z") {
      // Each archive unpacks into its own folder, named after the file count at that moment, which
      // differs from one archive to the next.
      const fs::path into = temp.path() / std::to_string(files.size());
      const std::string command =
          "7zz x -y -bso0 -bsp0 -o\"" + into.string() + "\" \"" + entry.path().string() + "\" >/dev/null 2>&1";
      // unpacked becomes true if any one archive unpacks; a failed one is passed over silently.
      if (std::system(command.c_str()) == 0) unpacked = true;
    }
  }
  if (unpacked) {
    for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
      if (entry.is_regular_file()) files.push_back(entry.path());  // everything, whatever its name
  }
  ASSERT_GT(files.size(), 30u);
  std::uint64_t total = 0;
  for (const fs::path& file : files) {
    const auto bytes = readFileBytes(file);
    // The time covers all three passes of countRecords and the classic reader.
    const auto start = std::chrono::steady_clock::now();
    const Counted c = countRecords(bytes);
    evt::EvtReader classic(ByteView(bytes.data(), bytes.size()));
    while (classic.next()) evt::parseEventLogRecord(classic.record());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 60.0) << file;
    // Rendered records can never outnumber the records read.
    EXPECT_LE(c.rendered, c.withHeader);
    total += c.rendered;
  }
  EXPECT_GT(total, 100000u);
  // The skip comes after all checks, so the files that were read still count.
  if (!unpacked) GTEST_SKIP() << "7zz is missing: the .7z folders were not read";
}

}  // namespace
}  // namespace korvane::formats::evtx
