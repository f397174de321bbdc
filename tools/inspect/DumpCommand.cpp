// korvane-inspect dump FILE: a kernel crash dump's header (stop code, parameters, machine,
// versions, crash time), or a user-mode minidump's header with its system information,
// exception and stream directory.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Inspect.h"
#include "formats/common/FileTimeText.h"
#include "formats/dump/KernelDumpHeader.h"
#include "formats/dump/Minidump.h"
#include "support/Text.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// Kernel dumps can be many gigabytes: only the header is needed, and a minidump's streams lie
// near its start.
constexpr std::size_t kernelHeaderBytes = 0x2000;
constexpr std::size_t maxMinidumpBytes = 256u << 20;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
std::string hex(std::uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "\"0x%0*llx\"", digits, static_cast<unsigned long long>(value));
  return text;
}
std::string timeText(std::optional<FileTime> time) { return !time || *time == 0 ? "null" : quoted(fileTimeIso(*time)); }
template <typename T>
std::string number(std::optional<T> value) {
  return value ? std::to_string(*value) : "null";
}

std::vector<std::uint8_t> readStart(std::ifstream& in, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void printKernel(const std::string& path, const dump::KernelDumpHeader& h) {
  const bool wide = h.layout == dump::DumpLayout::bits64;
  std::string parameters;
  for (std::size_t i = 0; i < 4; ++i) parameters += std::string(i ? "," : "") + hex(h.bugCheckParameters[i], wide ? 16 : 8);
  std::puts(("{\"record\":\"kernel_dump\",\"file\":" + quoted(path) + ",\"layout\":" + (wide ? "\"64-bit\"" : "\"32-bit\"") +
             ",\"bug_check_code\":" + hex(h.bugCheckCode, 8) + ",\"parameters\":[" + parameters + "],\"machine\":" +
             hex(h.machineImageType, 4) + ",\"major_version\":" + std::to_string(h.majorVersion) + ",\"minor_version\":" +
             std::to_string(h.minorVersion) + ",\"processors\":" + std::to_string(h.numberProcessors) +
             ",\"dump_type\":" + number(h.dumpType) + ",\"crash_time\":" + timeText(h.systemTime) +
             ",\"system_up_time\":" + number(h.systemUpTime) + "}")
                .c_str());
}

void printMinidump(const std::string& path, const dump::Minidump& m) {
  std::puts(("{\"record\":\"minidump\",\"file\":" + quoted(path) + ",\"version\":" + hex(m.version, 8) +
             ",\"time\":" + timeText(m.timeDateStamp) + ",\"flags\":" + hex(m.flags, 8) +
             ",\"streams\":" + std::to_string(m.streams.size()) + "}")
                .c_str());
  if (m.systemInfo) {
    const auto& s = *m.systemInfo;
    std::puts(("{\"record\":\"system_info\",\"architecture\":" + std::to_string(s.processorArchitecture) +
               ",\"processors\":" + std::to_string(s.numberOfProcessors) + ",\"product_type\":" +
               std::to_string(s.productType) + ",\"os_version\":\"" + std::to_string(s.majorVersion) + "." +
               std::to_string(s.minorVersion) + "." + std::to_string(s.buildNumber) + "\",\"platform_id\":" +
               std::to_string(s.platformId) + ",\"service_pack\":" + quoted(toUtf8(s.servicePack)) + "}")
                  .c_str());
  }
  if (m.exception) {
    const auto& e = *m.exception;
    std::string parameters;
    for (std::size_t i = 0; i < e.parameters.size(); ++i) parameters += std::string(i ? "," : "") + hex(e.parameters[i], 16);
    std::puts(("{\"record\":\"exception\",\"thread_id\":" + std::to_string(e.threadId) + ",\"code\":" + hex(e.code, 8) +
               ",\"flags\":" + hex(e.flags, 8) + ",\"address\":" + hex(e.address, 16) + ",\"parameters\":[" + parameters +
               "]}")
                  .c_str());
  }
  for (const auto& stream : m.streams)
    std::puts(("{\"record\":\"stream\",\"type\":" + std::to_string(stream.type) + ",\"size\":" + std::to_string(stream.size) +
               ",\"rva\":" + hex(stream.rva, 8) + "}")
                  .c_str());
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect dump FILE\n", stderr);
    return 1;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "korvane-inspect dump: %s: cannot open the file\n", args[0].c_str());
    return 1;
  }
  const auto header = readStart(in, kernelHeaderBytes);
  if (const auto kernel = dump::readKernelDumpHeader(ByteView(header.data(), header.size()))) {
    printKernel(args[0], *kernel);
    return 0;
  }
  in.clear();
  in.seekg(0);
  const auto whole = readStart(in, maxMinidumpBytes);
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

const Registration registration{Command{"dump", "dump FILE", run}};

}  // namespace
}  // namespace korvane::inspect
