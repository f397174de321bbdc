// The classic walk over a real log of Windows XP, as the System log reaches the collector
// offline, checked record by record against libevt (pyevt).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "eventlog/ClassicEventLogReader.h"
#include "platform/image/ImageEventLogs.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Escaping backslash, tab, CR and LF keeps each record on one tab-separated line, as the script
// prints it. Escaping the backslash itself keeps a literal backslash-t apart from an escaped tab.
std::string escaped(std::u16string_view text) {
  std::string out;
  for (const char c : toUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// Each record as a line in pyevt_view.py's form.
class LineRecorder : public ClassicEventLogReader {
 public:
  std::vector<std::string> lines;

 protected:
  void onEventRecord(const platform::ClassicEventRecord& record) override {
    // Whole seconds since 1970, truncating the sub-second ticks; a timeGenerated of
    // unixTimeToFileTime(86400) gives 86400.
    const FileTime seconds = (record.timeGenerated - kFileTimeOf1970) / kTicksPerSecond;
    // The fields are record number, event id, type, seconds and source, followed by one field per
    // insertion string.
    std::string line = std::to_string(record.recordNumber) + "\t" + std::to_string(record.eventId) + "\t" +
                       std::to_string(record.eventType) + "\t" + std::to_string(seconds) + "\t" +
                       escaped(record.sourceName);
    for (const auto& text : record.strings) line += "\t" + escaped(text);
    lines.push_back(std::move(line));
  }
};

TEST(ClassicCorpus, SystemLogOfWindowsXpAsLibevtReadsIt) {
  KORVANE_REQUIRE_CORPUS();
  if (!korvane::testing::oracleModuleAvailable("pyevt"))
    GTEST_SKIP() << "pyevt (Debian's python3-libevt) is not installed";
  const fs::path folder = korvane::testing::corpusRoot() / "evt" / "log2timeline__plaso";
  // No winevt\Logs folder: "System" is the XP-era SysEvent.Evt of the config folder.
  platform::image::ImageClassicEventLog logs(fs::path(), folder);
  auto log = logs.openLive(u"System");
  ASSERT_TRUE(log);
  LineRecorder reader;
  reader.readAll(*log);

  const fs::path script = fs::path(__FILE__).parent_path().parent_path() / "formats" / "evt" / "pyevt_view.py";
  // The script's stdout, one line per record, is compared verbatim with ours.
  std::istringstream output(korvane::testing::commandOutput("/usr/bin/python3 '" + script.string() + "' '" +
                                                            (folder / "SysEvent.Evt").string() + "'"));
  std::vector<std::string> theirs;
  for (std::string line; std::getline(output, line);) theirs.push_back(line);

  // Sizes must match first, because the loop below indexes both vectors up to theirs.size().
  ASSERT_EQ(reader.lines.size(), theirs.size());
  EXPECT_EQ(reader.lines.size(), 6063u);
  int different = 0;
  for (std::size_t i = 0; i < theirs.size(); ++i)
    if (reader.lines[i] != theirs[i] && ++different <= 5) ADD_FAILURE() << "ours   " << reader.lines[i] << "\nlibevt " << theirs[i];
  EXPECT_EQ(different, 0);
}

}  // namespace
}  // namespace korvane
