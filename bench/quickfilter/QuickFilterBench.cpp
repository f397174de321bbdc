// The quick filter at scale: the action list loads a million rows (22 action types, paths
// under a few hundred vendor folders, version strings on a quarter of them), then applies a
// typical filter text in each find mode and both column and show/hide modes, each followed by
// the view update that counts the shown rows and sorts them to the front, as the window does
// once the bar has been quiet for half a second. A full sort of every row closes the run.
//   bench_quickfilter [ROWS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>

#include "actions/ActionListView.h"
#include "base/Text.h"

namespace {

using namespace korvane;
using Clock = std::chrono::steady_clock;

long peakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

// The processor time (the fair figure on a shared machine) of one step, in seconds.
template <class Step>
double cpuSeconds(Step&& step) {
  const std::clock_t start = std::clock();
  step();
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Prints the wall and processor time of one step.
template <class Step>
void timed(const std::string& label, Step&& step) {
  const auto start = Clock::now();
  const double cpu = cpuSeconds(step);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-50s %7.3f s wall %7.3f s cpu", label.c_str(), seconds, cpu);
  std::fflush(stdout);
}

void load(actions::ActionListView& list, int rows) {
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
    list.addItem(item);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  config::Settings settings;
  settings.useQuickFilter = 1;
  settings.showTimeInGMT = 1;
  actions::ActionListView list(settings);
  list.initialize(nullptr);
  list.stringPool().setCharacterStep(1 << 22);

  std::printf("%d rows\n", rows);
  timed("load", [&] { load(list, rows); });
  std::printf("\n");
  timed("update view, no filter", [&] { list.updateView(); });
  std::printf("%37d shown\n", list.itemCount());

  struct Run {
    std::int32_t mode;
    const char16_t* text;
    std::int32_t columnsMode = 1;
    std::int32_t showHide = 1;
  } runs[] = {
      {1, u"product123"},
      {1, u"no such text"},
      {2, u"file77 product9"},
      {3, u"vendor42\\,sleep"},
      {4, u"vendor7 .exe run"},
      {5, u"corporation,product12,.dll"},
      {1, u"product123", 2},
      {1, u"product123", 1, 2},
      {2, u" leading space"},
  };
  for (const Run& run : runs) {
    config::QuickFilterSettings filter;
    filter.text = run.text;
    filter.findMode = run.mode;
    filter.columnsMode = run.columnsMode;
    filter.showHide = run.showHide;
    const std::string label = "mode " + std::to_string(run.mode) + " \"" + toUtf8(run.text) + "\"" +
                              (run.columnsMode == 2 ? " visible columns" : "") + (run.showHide == 2 ? " hide" : "");
    double filterCpu = 0, viewCpu = 0;
    timed(label, [&] {
      filterCpu = cpuSeconds([&] { list.filterRows(filter); });
      viewCpu = cpuSeconds([&] { list.updateView(); });
    });
    std::printf(" (filter %.3f + view %.3f)  %7d shown\n", filterCpu, viewCpu, list.itemCount());
  }

  settings.useQuickFilter = 0;
  timed("filter off: update view (every row sorted)", [&] { list.updateView(); });
  std::printf("%37d shown\n", list.itemCount());
  timed("full sort by description", [&] { list.setSort(listview::SortKey::of(1), true, false); });
  std::printf("\n");
  timed("full sort by full path", [&] { list.setSort(listview::SortKey::of(3), true, false); });
  std::printf("\npeak memory %ld MB\n", peakMemoryMb());
  return 0;
}
