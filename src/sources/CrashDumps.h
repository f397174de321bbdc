#pragma once
// Blue screens: the kernel dumps Windows writes into its minidump folder when it stops. Their
// headers are read by the dump reader of src/formats.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

struct DumpSummary {
  std::uint32_t stopCode = 0;
  std::array<std::uint64_t, 4> parameters{};
  int layout = 0;          // 1: 32-bit ("PAGEDUMP"), 2: 64-bit ("PAGEDU64")
  std::u16string stopName;  // at most 126 characters; empty when the code has no name
};

struct BugCheckName {
  std::uint32_t code;
  const char* name;
};
extern const std::array<BugCheckName, 251> kBugCheckNames;

// The folder the dumps are written to: "MinidumpDir" of the CrashControl key when it exists,
// else the Windows folder's "minidump".
std::u16string minidumpFolder();
// The header of a dump of either layout; false for anything else.
bool readDumpSummary(DumpSummary& summary, std::u16string_view path);
// The code's symbolic name (0x1000xxxx codes are named like 0xxxxx).
std::optional<std::string_view> bugCheckName(std::uint32_t code);
// "NAME   0x0000000a (p1 p2 p3 p4)", at most 4095 characters.
std::u16string formatDumpInfo(const DumpSummary& summary);

}  // namespace korvane
