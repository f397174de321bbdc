// Records per second of the EVTX reader over one file: the event XML of every record, and the
// classic view of every record; heap in use after each pass, which must not depend on the
// number of records.
//
// usage: bench_evtx FILE [PASSES]

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "formats/evtx/ClassicView.h"
#include "formats/evtx/Reader.h"

using namespace korvane::formats;

namespace {

std::size_t heapInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  return mallinfo2().uordblks;
#else
  return 0;
#endif
}

struct Pass {
  std::uint64_t records = 0;
  std::uint64_t units = 0;  // characters or bytes produced
  double seconds = 0;
};

// Processor time of this process: other work on a busy machine does not count against it.
double cpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <class F>
Pass timed(ByteView file, F&& perRecord) {
  Pass p;
  const double start = cpuSeconds();
  evtx::EvtxReader reader(file);
  while (reader.next()) {
    if (perRecord(reader, p.units)) ++p.records;
  }
  p.seconds = cpuSeconds() - start;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: bench_evtx FILE [PASSES]\n", stderr);
    return 1;
  }
  const int passes = argc > 2 ? std::atoi(argv[2]) : 3;
#if defined(_WIN32)
  std::fputs("bench_evtx: POSIX only\n", stderr);
  return 1;
#else
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0) {
    std::fprintf(stderr, "bench_evtx: cannot open %s\n", argv[1]);
    return 1;
  }
  void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) {
    std::fprintf(stderr, "bench_evtx: cannot map %s\n", argv[1]);
    return 1;
  }
  const ByteView file(static_cast<const std::uint8_t*>(map), static_cast<std::size_t>(st.st_size));

  const std::size_t heapBefore = heapInUse();
  Pass bestXml, bestClassic;
  std::u16string xml;
  evtx::EventFields fields;
  std::size_t heapXml = 0, heapClassic = 0;
  for (int i = 0; i < passes; ++i) {
    const Pass x = timed(file, [&](evtx::EvtxReader& r, std::uint64_t& units) {
      xml.clear();
      if (!r.renderXml(xml)) return false;
      units += xml.size();
      return true;
    });
    heapXml = std::max(heapXml, heapInUse());
    const Pass c = timed(file, [&](evtx::EvtxReader& r, std::uint64_t& units) {
      if (!r.readFields(fields)) return false;
      // What the classic view hands over: the mapped fields and the strings as a list.
      units += evtx::classicEventId(fields) != 0 ? 1 : 0;
      for (const auto& text : fields.stringList(evtx::kMaxClassicStrings)) units += text.size();
      return true;
    });
    heapClassic = std::max(heapClassic, heapInUse());
    if (i == 0 || x.seconds < bestXml.seconds) bestXml = x;
    if (i == 0 || c.seconds < bestClassic.seconds) bestClassic = c;
  }
  std::printf("file %s: %.1f MB, %llu records\n", argv[1], st.st_size / 1e6,
              static_cast<unsigned long long>(bestXml.records));
  std::printf("korvane xml:     %10.0f records/s  (%.3f s of processor time, %.1f M characters)\n", bestXml.records / bestXml.seconds,
              bestXml.seconds, bestXml.units / 1e6);
  std::printf("korvane classic: %10.0f records/s  (%.3f s of processor time, %.1f MB of records)\n",
              bestClassic.records / bestClassic.seconds, bestClassic.seconds, bestClassic.units / 1e6);
  std::printf("heap in use: %zu KB before, %zu KB after the XML passes, %zu KB after the classic passes\n",
              heapBefore / 1024, heapXml / 1024, heapClassic / 1024);
  ::munmap(map, static_cast<std::size_t>(st.st_size));
  ::close(fd);
  return 0;
#endif
}
