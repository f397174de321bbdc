#pragma once
// Plain values shared by the readers, the platform seam and the program: Windows times, error
// codes and file attribute bits.

#include <cstdint>
#include <string>

namespace korvane {

// 100-nanosecond intervals since 1601-01-01 UTC; 0 means "no time".
using FileTime = std::uint64_t;

// Calendar fields of an instant, as SYSTEMTIME holds them.
struct SystemTime {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// Windows error codes the callers rely on.
namespace win_error {
inline constexpr std::uint32_t success = 0;
inline constexpr std::uint32_t fileNotFound = 2;
inline constexpr std::uint32_t pathNotFound = 3;
inline constexpr std::uint32_t accessDenied = 5;
inline constexpr std::uint32_t invalidHandle = 6;
inline constexpr std::uint32_t badFormat = 11;
inline constexpr std::uint32_t handleEof = 38;
inline constexpr std::uint32_t notSupported = 50;
inline constexpr std::uint32_t invalidParameter = 87;
inline constexpr std::uint32_t insufficientBuffer = 122;
inline constexpr std::uint32_t moreData = 234;
inline constexpr std::uint32_t noMoreItems = 259;
}  // namespace win_error

// File attribute bits used by the program.
namespace file_attribute {
inline constexpr std::uint32_t readOnly = 0x1;
inline constexpr std::uint32_t hidden = 0x2;
inline constexpr std::uint32_t system = 0x4;
inline constexpr std::uint32_t directory = 0x10;
inline constexpr std::uint32_t archive = 0x20;
inline constexpr std::uint32_t normal = 0x80;
}  // namespace file_attribute

}  // namespace korvane
