// The report table at scale: a list shaped like the action list (a time, one of 22
// descriptions, a path and a more-information text per row, all texts in one string pool)
// loads a million rows, sorts them by each column in both directions, and writes every format
// in UTF-16 and UTF-8, printing the time and the peak memory of each step.
//   bench_listview [ROWS] [--file PATH]   (--file writes to a real file instead of counting bytes)

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "base/Containers.h"
#include "base/Text.h"
#include "base/TimeConvert.h"
#include "listview/ReportListView.h"
#include "listview/ReportTable.h"
#include "platform/Platform.h"
#include "support/Paths.h"

namespace {

using namespace korvane;
using namespace korvane::listview;
using namespace korvane::exporting;
using Clock = std::chrono::steady_clock;

struct BenchRow : ReportRow {
  std::int32_t type = 0;
  std::uint64_t time = 0;
  std::int32_t pathIndex = -1;
  std::int32_t moreInfoIndex = -1;
};

const char16_t* const kDescriptions[] = {
    u"Run .EXE file", u"Select file in open/save dialog-box", u"Open file or folder", u"Software Installation",
    u"System Started", u"System Shutdown", u"Resumed from sleep", u"Network Connected", u"Network Disconnected",
    u"Software Crash", u"Software stopped responding (hang)", u"Blue Screen", u"User Logon", u"User Logoff",
    u"Restore Point Created", u"Windows Installer Started", u"Windows Installer Ended", u"View Folder in Explorer",
    u"Wireless Network Connected", u"Wireless Network Disconnected", u"Sleep", u"Task Run"};

class BenchList : public ReportTable {
 public:
  BenchList() : ReportTable(std::make_unique<RowBlock<BenchRow>>(), SortKey::of(0, true)) {
    pool.setCharacterStep(1 << 20);
  }

  std::vector<ColumnDefinition> columnTable() const override {
    return {{u"Action Time", u"Action Time", 120, 20, true},       {u"Description", u"Description", 150, 50, true},
            {u"Filename", u"Filename", 150, 50, true},             {u"Full Path", u"Full Path", 250, 50, true},
            {u"More Information", u"More Information", 150, 50, true}, {u"File Extension", u"File Extension", 120, 50, true}};
  }

  std::u16string_view getText(const ReportRow& base, int column, std::u16string& scratch) const override {
    const auto& row = static_cast<const BenchRow&>(base);
    const std::u16string_view path = pool.getOrEmpty(row.pathIndex);
    switch (column) {
      case 0: {
        const SystemTime t = fileTimeToCalendar(row.time);
        char text[64];
        std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                      t.second);
        scratch.assign(text, text + std::strlen(text));
        return scratch;
      }
      case 1: return kDescriptions[(row.type - 1) % 22];
      case 2: return fileNamePart(path);
      case 3: return path;
      case 4: return pool.getOrEmpty(row.moreInfoIndex);
      case 5: {
        const std::u16string_view name = fileNamePart(path);
        const auto dot = name.rfind(u'.');
        return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
      }
    }
    return {};
  }

  int compare(const ReportRow& a, const ReportRow& b, int column) const override {
    const auto& x = static_cast<const BenchRow&>(a);
    const auto& y = static_cast<const BenchRow&>(b);
    if (column == 0 || (column == 1 && x.type == y.type)) return x.time < y.time ? -1 : (x.time > y.time ? 1 : 0);
    return kCompareTexts;
  }

  std::u16string progressFormat() const override { return u"Loading... %d"; }
  bool hasStableSortText(int column) const override { return column >= 2 && stableTexts; }

  bool stableTexts = true;

  StringPool pool;
};

// Output that counts the bytes, or writes them to a real file.
class CountingFile : public platform::OutputFile {
 public:
  explicit CountingFile(std::size_t& total) : total_(total) {}
  bool write(const void*, std::size_t count) override {
    total_ += count;
    return true;
  }

 private:
  std::size_t& total_;
};

class HostFile : public platform::OutputFile {
 public:
  explicit HostFile(const std::string& path, std::size_t& total) : out_(path, std::ios::binary), total_(total) {}
  bool write(const void* data, std::size_t count) override {
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
    total_ += count;
    return out_.good();
  }

 private:
  std::ofstream out_;
  std::size_t& total_;
};

class BenchFiles : public platform::FileSystem {
 public:
  std::unique_ptr<platform::FileSearch> findFirst(std::u16string_view, platform::FindRecord&) override { return nullptr; }
  bool attributes(std::u16string_view, std::uint32_t&) override { return false; }
  std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view) override { return nullptr; }
  std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view, std::uint32_t&) override {
    if (!realFile.empty()) return std::make_unique<HostFile>(realFile, written);
    return std::make_unique<CountingFile>(written);
  }
  std::unique_ptr<platform::OutputFile> standardOutput() override { return std::make_unique<CountingFile>(written); }
  bool deleteFile(std::u16string_view) override { return false; }

  std::string realFile;
  std::size_t written = 0;
};

long peakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

// Prints the wall time, the processor time (the fair figure on a shared machine) and the peak
// memory of one step; answers the processor time.
template <class Step>
double timed(const char* label, Step&& step) {
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  step();
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-36s %7.3f s wall %7.3f s cpu   peak %5ld MB\n", label, seconds, cpu, peakMemoryMb());
  std::fflush(stdout);
  return cpu;
}

void load(BenchList& list, int rows) {
  std::mt19937 random(42);
  const std::uint64_t base = 133000000000000000ULL;  // 2022
  BenchRow row;
  std::u16string path;
  for (int i = 0; i < rows; ++i) {
    const unsigned r = random();
    row.type = 1 + static_cast<int>(r % 22);
    row.time = base + (static_cast<std::uint64_t>(random()) % (3ULL * 365 * 86400)) * 10000000ULL;
    path = u"C:\\Program Files\\Vendor" + fromAscii(std::to_string(r % 300)) + u"\\Product" +
           fromAscii(std::to_string(r % 4000)) + u"\\file" + fromAscii(std::to_string(i)) +
           (r % 3 == 0 ? u".exe" : (r % 3 == 1 ? u".dll" : u".txt"));
    row.pathIndex = list.pool.add(path);
    row.moreInfoIndex = (r % 4 == 0) ? list.pool.add(u"Vendor Corporation, Product, File description, 1.2.3.4") : -1;
    list.addRow(row);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rows = 1000000;
  auto files = std::make_shared<BenchFiles>();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc)
      files->realFile = argv[++i];
    else
      rows = std::atoi(argv[i]);
  }
  platform::Platform installed;
  installed.files = files;
  platform::install(installed);

  BenchList list;
  list.resetColumns();
  int progressCalls = 0;
  list.setProgressCallback([&](int, std::u16string_view) { ++progressCalls; });
  std::printf("%d rows\n", rows);
  timed("load", [&] { load(list, rows); });
  std::printf("  (%d progress texts)\n", progressCalls);

  double slowestSort = 0;
  for (int column = 0; column < list.columnCount(); ++column) {
    for (bool descending : {false, true}) {
      const std::string label = "sort column " + std::to_string(column) + (descending ? " descending" : " ascending");
      slowestSort = std::max(slowestSort, timed(label.c_str(), [&] { list.setSort(SortKey::of(column, descending), true, false); }));
    }
  }
  timed("update view (sort by the last key)", [&] { list.updateView(); });

  double slowestExport = 0;
  for (SaveEncoding encoding : {SaveEncoding::Utf16, SaveEncoding::Utf8}) {
    list.setSaveEncoding(encoding);
    for (int format = 1; format <= 7; ++format) {
      files->written = 0;
      const std::string label = "export format " + std::to_string(format) +
                                (encoding == SaveEncoding::Utf16 ? " UTF-16" : " UTF-8");
      slowestExport = std::max(slowestExport, timed(label.c_str(), [&] {
                                 if (!list.exportAll(u"bench.out", static_cast<ExportFormat>(format)))
                                   std::printf("  export failed\n");
                               }));
      std::printf("  (%zu MB written)\n", files->written >> 20);
    }
  }
  std::printf("slowest sort %.3f s, slowest export %.3f s, peak memory %ld MB\n", slowestSort, slowestExport,
              peakMemoryMb());
  return 0;
}
