#pragma once
// Drives, device names, volume serial numbers and long path names.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::platform {

namespace drive_type {
inline constexpr std::uint32_t unknown = 0;
inline constexpr std::uint32_t noRootDir = 1;
inline constexpr std::uint32_t removable = 2;
inline constexpr std::uint32_t fixed = 3;
inline constexpr std::uint32_t remote = 4;
inline constexpr std::uint32_t cdrom = 5;
inline constexpr std::uint32_t ramdisk = 6;
}  // namespace drive_type

class Volumes {
 public:
  virtual ~Volumes() = default;
  // GetLogicalDrives: bit 0 = A: ... bit 25 = Z:.
  virtual std::uint32_t logicalDrives() = 0;
  // QueryDosDeviceW("C:"): the first target string, such as "\Device\HarddiskVolume2".
  virtual bool dosDeviceTarget(char16_t letter, std::u16string& target) = 0;
  // GetDriveTypeW of a root such as "C:\".
  virtual std::uint32_t driveType(std::u16string_view root) = 0;
  // GetVolumeInformationW of a root: the volume serial number.
  virtual bool volumeSerial(std::u16string_view root, std::uint32_t& serial) = 0;
  // GetLongPathNameW: the long form of an existing path; false when it does not exist.
  virtual bool longPathName(std::u16string_view path, std::u16string& longPath) = 0;
};

}  // namespace korvane::platform
