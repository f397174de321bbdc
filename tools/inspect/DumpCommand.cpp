// korvane-inspect dump FILE: a kernel crash dump's header (stop code, parameters, machine,
// versions, crash time), or a user-mode minidump's header with its system information,
// exception and stream directory.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/dump/KernelDumpHeader.h"
#include "formats/dump/Minidump.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// Kernel dumps can be many gigabytes: only the header is needed, and a minidump's streams lie
// near its start.
constexpr std::size_t kernelHeaderBytes = 0x2000;
// The minidump read is capped at 256 MiB (268,435,456 bytes); a larger file is read only up to
// that limit.
constexpr std::size_t maxMinidumpBytes = 256u << 20;

// Absent header fields print as JSON null, not as zero.
std::string timeText(std::optional<FileTime> time) { return time ? jsonTime(*time) : "null"; }
template <typename T>
std::string number(std::optional<T> value) {
  return value ? std::to_string(*value) : "null";
}

void printKernel(const std::string& path, const dump::KernelDumpHeader& h) {
  // The layout decides whether the bug-check parameters print as 16 or 8 hex digits.
  const bool wide = h.layout == dump::DumpLayout::bits64;
  std::string parameters;
  for (std::size_t i = 0; i < 4; ++i)
    parameters += std::string(i ? "," : "") + jsonHex(h.bugCheckParameters[i], wide ? 16 : 8);
  // Prints the whole kernel header as a single JSON line on standard output.
  std::puts(
      ("{\"record\":\"kernel_dump\",\"file\":" + jsonQuoted(path) +
       ",\"layout\":" + (wide ? "\"64-bit\"" : "\"32-bit\"") + ",\"bug_check_code\":" + jsonHex(h.bugCheckCode, 8) +
       ",\"parameters\":[" + parameters + "],\"machine\":" + jsonHex(h.machineImageType, 4) +
       ",\"major_version\":" + std::to_string(h.majorVersion) + ",\"minor_version\":" + std::to_string(h.minorVersion) +
       ",\"processors\":" + std::to_string(h.numberProcessors) + ",\"dump_type\":" + number(h.dumpType) +
       ",\"crash_time\":" + timeText(h.systemTime) + ",\"system_up_time\":" + number(h.systemUpTime) + "}")
          .c_str());
}

// Prints one header line, then a system_info line and an exception line when present, then one
// line per directory entry, so the output has 1 to 3 + streams.size() lines.
void printMinidump(const std::string& path, const dump::Minidump& m) {
  std::puts(("{\"record\":\"minidump\",\"file\":" + jsonQuoted(path) + ",\"version\":" + jsonHex(m.version, 8) +
             ",\"time\":" + timeText(m.timeDateStamp) + ",\"flags\":" + jsonHex(m.flags, 8) +
             ",\"streams\":" + std::to_string(m.streams.size()) + "}")
                .c_str());
  if (m.systemInfo) {
    const auto& s = *m.systemInfo;
    std::puts(("{\"record\":\"system_info\",\"architecture\":" + std::to_string(s.processorArchitecture) +
               ",\"processors\":" + std::to_string(s.numberOfProcessors) +
               ",\"product_type\":" + std::to_string(s.productType) + ",\"os_version\":\"" +
               std::to_string(s.majorVersion) + "." + std::to_string(s.minorVersion) + "." +
               std::to_string(s.buildNumber) + "\",\"platform_id\":" + std::to_string(s.platformId) +
               ",\"service_pack\":" + jsonQuoted(toUtf8(s.servicePack)) + "}")
                  .c_str());
  }
  if (m.exception) {
    const auto& e = *m.exception;
    std::string parameters;
    for (std::size_t i = 0; i < e.parameters.size(); ++i)
      parameters += std::string(i ? "," : "") + jsonHex(e.parameters[i], 16);
    std::puts(("{\"record\":\"exception\",\"thread_id\":" + std::to_string(e.threadId) +
               ",\"code\":" + jsonHex(e.code, 8) + ",\"flags\":" + jsonHex(e.flags, 8) +
               ",\"address\":" + jsonHex(e.address, 16) + ",\"parameters\":[" + parameters + "]}")
                  .c_str());
  }
  for (const auto& stream : m.streams)
    std::puts(("{\"record\":\"stream\",\"type\":" + std::to_string(stream.type) +
               ",\"size\":" + std::to_string(stream.size) + ",\"rva\":" + jsonHex(stream.rva, 8) + "}")
                  .c_str());
}

// Tries the cheaper check first: only the first 0x2000 bytes are read for the kernel header, and
// the file is read again, up to the cap, only if that fails.
int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect dump FILE\n", stderr);
    return 1;
  }
  const auto header = readFile(args[0], kernelHeaderBytes);
  if (!header) {
    std::fprintf(stderr, "korvane-inspect dump: %s: cannot open the file\n", args[0].c_str());
    return 1;
  }
  if (const auto kernel = dump::readKernelDumpHeader(ByteView(header->data(), header->size()))) {
    printKernel(args[0], *kernel);
    return 0;
  }
  // A failed second read becomes an empty buffer, so it ends in the "not a dump" message below
  // rather than an open error.
  const auto whole = readFile(args[0], maxMinidumpBytes).value_or(std::vector<std::uint8_t>{});
  if (const auto minidump = dump::readMinidump(ByteView(whole.data(), whole.size()))) {
    printMinidump(args[0], *minidump);
    return 0;
  }
  std::fprintf(stderr,
               "korvane-inspect dump: %s: not a dump (neither a kernel dump header, \"PAGEDUMP\" or \"PAGEDU64\" in a "
               "file longer than 4096 bytes, nor a minidump, \"MDMP\")\n",
               args[0].c_str());
  return 1;
}

// Hands the dump command, its usage text and run to Registration when the program starts.
const Registration registration{Command{"dump", "dump FILE", run}};

}  // namespace
}  // namespace korvane::inspect
