// Decoded megabytes per second of the Xpress Huffman decoder: over the compressed prefetch files
// of a folder (the corpus), and over a large buffer written by the test encoder.
//   bench_xpress [PREFETCH_FOLDER] [--seconds N]

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/xpress/XpressHuffman.h"
#include "testlib/XpressEncoder.h"

namespace {

using Buffer = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// The compressed bytes of one input and the decoded size the decoder must produce for it.
struct Sample {
  Buffer compressed;
  std::size_t size = 0;
};

// Errors from the recursive walk land in ec and only skip entries. A file is kept only if it is at
// least 8 bytes and starts with the four-byte signature. Its payload is everything after byte 8.
std::vector<Sample> loadPrefetch(const std::filesystem::path& folder) {
  std::vector<Sample> samples;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec); it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec || !it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    Buffer file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || std::memcmp(file.data(), "MAM\x04", 4) != 0) continue;
    // Bytes 4 to 7 hold the decoded size, least significant first. The top byte is widened to
    // std::size_t before the 24-bit shift, so a value of 0x80 or more does not overflow int.
    const std::size_t size = file[4] | (file[5] << 8) | (file[6] << 16) | (std::size_t{file[7]} << 24);
    samples.push_back({Buffer(file.begin() + 8, file.end()), size});
  }
  return samples;
}

// Decodes every sample repeatedly for about `seconds`; prints and returns MB/s (10^6 bytes).
double run(const char* label, const std::vector<Sample>& samples, double seconds) {
  std::size_t largest = 0, compressed = 0, total = 0;
  for (const auto& s : samples) {
    largest = std::max(largest, s.size);
    compressed += s.compressed.size();
    total += s.size;
  }
  // Sized to the largest sample, so every sample decodes into a prefix span of exactly its own
  // size.
  Buffer out(largest);
  // This untimed pass checks that each sample decodes fully, with written equal to size. The first
  // mismatch reports and returns 0 without timing anything.
  for (const auto& s : samples) {
    const auto result = korvane::formats::xpress::decompress(s.compressed, std::span(out.data(), s.size));
    if (!result.ok() || result.written != s.size) {
      std::fprintf(stderr, "%s: a sample failed to decode\n", label);
      return 0;
    }
  }
  std::size_t rounds = 0;
  const std::clock_t cpuStart = std::clock();
  const auto start = Clock::now();
  double elapsed = 0;
  // The do-while runs at least one round even when seconds is zero or negative. The timed calls
  // ignore their results, because the pass above already checked them.
  do {
    for (const auto& s : samples) korvane::formats::xpress::decompress(s.compressed, std::span(out.data(), s.size));
    ++rounds;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  // Computed over wall time. For example, 10,000,000 decoded bytes per round, 5 rounds in 2.0 s
  // gives 25.0 MB/s.
  const double mbps = static_cast<double>(total) * rounds / elapsed / 1e6;
  // Per second of this process's CPU time too: the figure that other load on the machine
  // does not lower.
  const double cpuMbps = cpu > 0 ? static_cast<double>(total) * rounds / cpu / 1e6 : 0;
  std::printf("%-26s %3zu inputs %8zu -> %9zu bytes (ratio %.2f)  %7.1f MB/s decoded, %7.1f MB/s of CPU time\n", label,
              samples.size(), compressed, total, static_cast<double>(total) / std::max<std::size_t>(compressed, 1), mbps,
              cpuMbps);
  return mbps;
}

Buffer largeSample() {
  // Text-like data with repeats at every distance, about 16 MB.
  Buffer data;
  std::uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  const char* words[] = {"\\WINDOWS\\", "SYSTEM32\\", "NTDLL.DLL", "KERNEL32", ".EXE", "PREFETCH", "\\DEVICE\\",
                         "HARDDISKVOLUME", "USERS\\", "APPDATA", "LOCAL", "MICROSOFT", "0123", "ABCDEF"};
  while (data.size() < 16u * 1024 * 1024) {
    // Back-references start only past 70000 bytes. The source begins at most 65000 bytes back, so
    // it stays in range. Copying byte by byte lets a copy of up to 62 bytes overlap its own
    // output.
    if ((next() >> 16) % 4 == 0 && data.size() > 70000) {
      const std::size_t from = data.size() - 1 - (next() >> 8) % 65000;
      const std::size_t length = 3 + (next() >> 16) % 60;
      for (std::size_t i = 0; i < length; ++i) data.push_back(data[from + i]);
    } else {
      // Each character is followed by a zero byte, so the words read as UTF-16LE text.
      for (const char* c = words[(next() >> 16) % 14]; *c; ++c) data.insert(data.end(), {static_cast<std::uint8_t>(*c), 0});
      if ((next() >> 16) % 3 == 0) data.push_back(static_cast<std::uint8_t>(next() >> 24));
    }
  }
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder;
  double seconds = 2.0;
  for (int i = 1; i < argc; ++i) {
    // Any other argument replaces folder, so the last one wins.
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    else folder = argv[i];
  }
  if (!folder.empty()) {
    const auto samples = loadPrefetch(folder);
    if (samples.empty()) std::fprintf(stderr, "no MAM-compressed prefetch files under %s\n", folder.string().c_str());
    else run("compressed prefetch files", samples, seconds);
  }
  const Buffer data = largeSample();
  // The test encoder compresses the 16 MB buffer once, before timing. It is then decoded as a
  // single sample.
  run("large encoded buffer", {Sample{korvane::testing::xpressCompress(data), data.size()}}, seconds);
  return 0;
}
