#pragma once
// Writes crash dump files: the kernel dump header Windows writes on a stop error (32-bit
// "PAGEDUMP", 64-bit "PAGEDU64"; the files of Windows\Minidump are of this kind) and user-mode
// minidumps ("MDMP", as Windows Error Reporting writes them) with a system-information stream
// and, optionally, an exception stream.
//
//   KernelDump dump;
//   dump.bugCheckCode = 0xA;
//   dump.parameters = {0x10, 2, 0, 0xfffff80002a5b3c0};
//   std::vector<std::uint8_t> bytes = writeKernelDump(dump);

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "testlib/writers/Bytes.h"

namespace korvane::testing {

struct KernelDump {
  bool is64Bit = true;
  std::uint32_t bugCheckCode = 0;
  std::array<std::uint64_t, 4> parameters{};  // the 32-bit layout keeps the low halves
  std::uint32_t majorVersion = 0xF;           // 0xF free build, 0xC checked build
  std::uint32_t minorVersion = 7601;          // the build number
  std::uint32_t machineType = 0;              // 0: IMAGE_FILE_MACHINE_I386 or _AMD64 by layout
  std::uint32_t processors = 1;
  std::uint32_t dumpType = 4;                 // 1 full, 2 kernel, 4 small ("minidump")
  std::uint64_t systemTime = 0;               // UTC FILETIME of the crash
  std::uint64_t systemUpTime = 0;             // 100-ns units
  std::string comment;
  std::size_t fileSize = 0;  // 0: the header and one page of zeros
};

// Field offsets of the two layouts, for tests that look at them.
struct KernelDumpLayout {
  std::size_t headerSize;
  std::size_t bugCheckCode;
  std::size_t parameters;  // four values of `parameterSize` bytes
  std::size_t parameterSize;
  std::size_t machineType;
  std::size_t systemTime;
};
KernelDumpLayout kernelDumpLayout(bool is64Bit);

Bytes writeKernelDump(const KernelDump& dump);

struct Minidump {
  std::uint32_t timeDateStamp = 0;  // seconds since 1970
  std::uint16_t processorArchitecture = 9;  // PROCESSOR_ARCHITECTURE_AMD64; 0 for x86
  std::uint32_t majorVersion = 10;
  std::uint32_t minorVersion = 0;
  std::uint32_t buildNumber = 17134;
  std::uint8_t productType = 1;  // VER_NT_WORKSTATION
  std::u16string csdVersion;
  std::uint32_t exceptionCode = 0;  // 0: no exception stream
  std::uint64_t exceptionAddress = 0;
  std::uint32_t threadId = 0;
};

Bytes writeMinidump(const Minidump& dump);

}  // namespace korvane::testing
