#pragma once
// User-mode minidumps ("MDMP", as Windows Error Reporting writes them): the header, the stream
// directory, and the system-information and exception streams.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "formats/common/ByteView.h"

namespace korvane::formats::dump {

struct MinidumpStream {
  std::uint32_t type = 0;  // 6 exception, 7 system information, ...
  std::uint32_t size = 0;
  std::uint32_t rva = 0;
};

struct MinidumpSystemInfo {
  std::uint16_t processorArchitecture = 0;  // 0 x86, 9 x64, 12 ARM64, ...
  std::uint16_t processorLevel = 0;
  std::uint16_t processorRevision = 0;
  std::uint8_t numberOfProcessors = 0;
  std::uint8_t productType = 0;
  std::uint32_t majorVersion = 0, minorVersion = 0, buildNumber = 0, platformId = 0;
  std::u16string servicePack;  // "Service Pack 1"; empty when there is none
};

struct MinidumpException {
  std::uint32_t threadId = 0;
  std::uint32_t code = 0;
  std::uint32_t flags = 0;
  std::uint64_t address = 0;
  std::vector<std::uint64_t> parameters;  // at most 15
};

struct Minidump {
  std::uint32_t version = 0;  // low 16 bits 0xA793; the upper half is the writer's version
  std::uint32_t checkSum = 0;
  FileTime timeDateStamp = 0;  // when the dump was written
  std::uint64_t flags = 0;
  std::vector<MinidumpStream> streams;  // those whose directory entry lies in the file
  std::optional<MinidumpSystemInfo> systemInfo;
  std::optional<MinidumpException> exception;
};

// The minidump in `file`; nothing unless it starts with "MDMP" and its header is whole.
std::optional<Minidump> readMinidump(ByteView file);

}  // namespace korvane::formats::dump
