// bench_regf HIVE...: reads every key (name, time, class) and every value (name, type, data)
// of each hive, as it stands (no log replay), and prints per hive its size, the counts, the
// best time of several passes, and the most heap the reader held beyond the hive's bytes.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

#include "formats/regf/Hive.h"

// Heap accounting: every allocation carries its size in front.
namespace {
std::atomic<std::size_t> heapInUse{0};
std::atomic<std::size_t> heapPeak{0};
}  // namespace

void* operator new(std::size_t size) {
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (!block) throw std::bad_alloc();
  *block = size;
  const std::size_t now = heapInUse += size;
  std::size_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}
void operator delete(void* pointer) noexcept {
  if (!pointer) return;
  auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
  heapInUse -= *block;
  std::free(block);
}
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

using namespace korvane::formats;
using namespace korvane::formats::regf;

struct Counts {
  std::size_t keys = 0, values = 0, dataBytes = 0, nameChars = 0;
};

Counts readEverything(const Hive& hive) {
  Counts counts;
  std::vector<std::uint8_t> scratch;
  walkKeys(hive.root(), [&](const Key& key, std::u16string_view path) {
    ++counts.keys;
    counts.nameChars += path.size() + key.className().size();
    (void)key.lastWritten();
    for (const Value& value : key.values()) {
      ++counts.values;
      counts.nameChars += value.name().size();
      if (const auto data = value.data(scratch)) {
        // Touch the data as a consumer would.
        std::size_t sum = 0;
        for (std::size_t i = 0; i < data->size(); i += 64) sum += data->data()[i];
        counts.dataBytes += data->size() + (sum & 1) * 0;
      }
    }
    return true;
  });
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_regf HIVE...\n");
    return 1;
  }
  std::printf("%-28s %9s %8s %8s %10s %12s\n", "hive", "MB", "keys", "values", "best ms", "extra heap KB");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto hive = Hive::open(bytes);
    if (!hive) {
      std::fprintf(stderr, "%s: not a hive\n", argv[i]);
      continue;
    }
    double best = 1e30;
    Counts counts;
    const std::size_t before = heapInUse.load();
    heapPeak = before;
    for (int pass = 0; pass < 5; ++pass) {
      const auto start = std::chrono::steady_clock::now();
      counts = readEverything(*hive);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
      best = std::min(best, took.count());
    }
    const std::size_t extra = heapPeak.load() - before;
    const char* name = argv[i];
    for (const char* p = argv[i]; *p; ++p)
      if (*p == '/') name = p + 1;
    std::printf("%-28s %9.1f %8zu %8zu %10.1f %12.0f\n", name, bytes.size() / 1048576.0, counts.keys, counts.values,
                best, extra / 1024.0);
  }
  return 0;
}
