#include "sources/CrashDumps.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "sources/RegistryLayer.h"
#include "support/MappedFile.h"
#include "support/Paths.h"
#include "support/StringOps.h"
#include "support/Text.h"

namespace korvane {
namespace {

std::uint64_t little(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

}  // namespace

std::u16string minidumpFolder() {
  std::u16string folder = windowsFolder();
  appendBackslash(folder);
  appendBounded(folder, u"minidump", kPathCapacity);
  std::u16string configured;
  regReadStringAt(platform::RegistryRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\CrashControl",
                  u"MinidumpDir", configured);
  if (!configured.empty()) {
    const std::u16string expanded = bounded(platform::current().system->expandEnvironmentStrings(configured), kPathCapacity);
    if (fileExists(expanded)) folder = expanded;
  }
  return folder;
}

bool readDumpSummary(DumpSummary& summary, std::u16string_view path) {
  summary = DumpSummary{};
  MappedFile file;
  // The header page and one byte more: a full dump can be many gigabytes.
  if (!file.openMapped(path, 4097)) return false;
  const std::uint8_t* header = file.range(0, 0);
  if (header == nullptr || file.range(4096, 0) == nullptr || std::memcmp(header, "PAGE", 4) != 0) return false;
  // Both layouts' fields lie inside the first 4096 bytes, which the file is known to exceed.
  if (std::memcmp(header + 4, "DU64", 4) == 0) {
    summary.stopCode = static_cast<std::uint32_t>(little(header + 56, 4));
    for (int i = 0; i < 4; ++i) summary.parameters[static_cast<std::size_t>(i)] = little(header + 64 + 8 * i, 8);
    summary.layout = 2;
  } else if (std::memcmp(header + 4, "DUMP", 4) == 0) {
    summary.stopCode = static_cast<std::uint32_t>(little(header + 40, 4));
    for (int i = 0; i < 4; ++i) summary.parameters[static_cast<std::size_t>(i)] = little(header + 44 + 4 * i, 4);
    summary.layout = 1;
  } else {
    return false;
  }
  if (const auto name = bugCheckName(summary.stopCode)) {
    const std::vector<std::uint8_t> bytes(name->begin(), name->end());
    summary.stopName = bounded(platform::current().system->ansiToWide(bytes), 127);
  }
  return true;
}

std::optional<std::string_view> bugCheckName(std::uint32_t code) {
  for (const auto& entry : kBugCheckNames) {
    if (entry.code == code) return entry.name;
    if (code >= 0x10000000 && code <= 0x1000FFFF && entry.code < 0x10000 && entry.code == (code & 0xFFFF))
      return entry.name;
  }
  return std::nullopt;
}

std::u16string formatDumpInfo(const DumpSummary& summary) {
  char text[256];
  char parameters[4][32];
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t p = summary.parameters[static_cast<std::size_t>(i)];
    if (summary.layout == 2)
      std::snprintf(parameters[i], sizeof parameters[i], "%8.8x`%8.8x", static_cast<unsigned>(p >> 32),
                    static_cast<unsigned>(p & 0xFFFFFFFF));
    else
      std::snprintf(parameters[i], sizeof parameters[i], "0x%8.8x", static_cast<unsigned>(p & 0xFFFFFFFF));
  }
  std::snprintf(text, sizeof text, "   0x%8.8x (%s %s %s %s)", summary.stopCode, parameters[0], parameters[1],
                parameters[2], parameters[3]);
  return bounded(summary.stopName + fromAscii(text), 4096);
}

}  // namespace korvane
