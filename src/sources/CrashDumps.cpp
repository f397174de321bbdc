/*
 * Finds the folder crash dumps are written to and reads a dump's stop code and four parameters
 * from its header. It names the code from kBugCheckNames and formats the result as one line of
 * text. readDumpSummary fills a DumpSummary and names its code through bugCheckName.
 * formatDumpInfo turns that summary into text.
 */
#include "sources/CrashDumps.h"

#include <cstdio>
#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "formats/dump/KernelDumpHeader.h"
#include "platform/Platform.h"
#include "sources/RegistryLayer.h"
#include "support/MappedFile.h"
#include "support/Paths.h"

namespace korvane {

std::u16string minidumpFolder() {
  std::u16string folder = windowsFolder();
  appendBackslash(folder);
  appendBounded(folder, u"minidump", kPathCapacity);
  std::u16string configured;
  regReadStringAt(platform::RegistryRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\CrashControl",
                  u"MinidumpDir", configured);
  if (!configured.empty()) {
    const std::u16string expanded = bounded(platform::current().system->expandEnvironmentStrings(configured), kPathCapacity);
    // The configured folder replaces the default only when it exists after expansion; otherwise
    // the Windows folder's minidump stays.
    if (fileExists(expanded)) folder = expanded;
  }
  return folder;
}

bool readDumpSummary(DumpSummary& summary, std::u16string_view path) {
  // Reset first, so a failed read leaves an empty summary.
  summary = DumpSummary{};
  MappedFile file;
  // The header page and one byte more: a full dump can be many gigabytes.
  if (!file.openMapped(path, formats::dump::minimumDumpSize)) return false;
  const auto header = formats::dump::readKernelDumpHeader(formats::ByteView(file.bytes()));
  if (!header) return false;
  summary.stopCode = header->bugCheckCode;
  summary.parameters = header->bugCheckParameters;
  // Any layout other than the 64-bit one is recorded as 1.
  summary.layout = header->layout == formats::dump::DumpLayout::bits64 ? 2 : 1;
  if (const auto name = bugCheckName(summary.stopCode)) {
    const std::vector<std::uint8_t> bytes(name->begin(), name->end());
    summary.stopName = bounded(platform::current().system->ansiToWide(bytes), 127);
  }
  return true;
}

std::optional<std::string_view> bugCheckName(std::uint32_t code) {
  for (const auto& entry : kBugCheckNames) {
    if (entry.code == code) return entry.name;
    // Both tests run on each entry in table order, so the first entry that matches either way
    // wins. Example: 0x1000007E takes the name of entry 0x7E, since 0x1000007E & 0xFFFF is 0x7E.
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
    // Example: 0xFFFFF80012345678 prints as fffff800`12345678 in the 64-bit layout; otherwise only
    // the low half is shown, as 0x12345678.
    if (summary.layout == 2)
      std::snprintf(parameters[i], sizeof parameters[i], "%8.8x`%8.8x", static_cast<unsigned>(p >> 32),
                    static_cast<unsigned>(p & 0xFFFFFFFF));
    else
      std::snprintf(parameters[i], sizeof parameters[i], "0x%8.8x", static_cast<unsigned>(p & 0xFFFFFFFF));
  }
  std::snprintf(text, sizeof text, "   0x%8.8x (%s %s %s %s)", summary.stopCode, parameters[0], parameters[1],
                parameters[2], parameters[3]);
  // The name comes first, then the three spaces from the format; with no name the line starts with
  // those spaces.
  return bounded(summary.stopName + fromAscii(text), 4096);
}

}  // namespace korvane
