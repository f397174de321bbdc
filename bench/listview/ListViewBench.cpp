// The report table at scale: the action table itself, as the command-line export fills it,
// loads a million items (22 action types, paths under a few hundred vendor folders, version
// strings on a quarter of them), sorts them by each column in both directions, and writes every
// format in UTF-16 and UTF-8, printing the time and the peak memory of each step and whether
// the aims hold: peak memory under 300 MB, every sort under 2 s of processor time.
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

#include "actions/ActionTable.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace {

using namespace korvane;
using namespace korvane::listview;
using namespace korvane::exporting;
using Clock = std::chrono::steady_clock;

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

void load(actions::ActionTable& table, int rows) {
  std::mt19937 random(42);
  const FileTime base = 133000000000000000ULL;  // 2022
  std::u16string path;
  actions::ActionItem item;
  for (int i = 0; i < rows; ++i) {
    const unsigned r = random();
    item.type = static_cast<actions::ActionType>(1 + r % 22);
    item.time = base + (static_cast<FileTime>(random()) % (3ULL * 365 * 86400)) * 10000000ULL;
    path = u"C:\\Program Files\\Vendor" + fromAscii(std::to_string(r % 300)) + u"\\Product" +
           fromAscii(std::to_string(r % 4000)) + u"\\file" + fromAscii(std::to_string(i)) +
           (r % 3 == 0 ? u".exe" : (r % 3 == 1 ? u".dll" : u".txt"));
    item.setPath(path);
    item.setMoreInfo(r % 4 == 0 ? u"Vendor Corporation, Product, File description, 1.2.3.4" : u"");
    table.addItem(item);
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

  config::Settings settings;
  actions::ActionTable list(settings);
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
  const long peak = peakMemoryMb();
  std::printf("slowest sort %.3f s, slowest export %.3f s, peak memory %ld MB\n", slowestSort, slowestExport, peak);
  std::printf("aims: peak memory under 300 MB %s, every sort under 2 s %s\n", peak < 300 ? "met" : "NOT MET",
              slowestSort < 2.0 ? "met" : "NOT MET");
  return 0;
}
