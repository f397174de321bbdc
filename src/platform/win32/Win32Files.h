#pragma once
// The live system's files, drives, folders, time rules and clock.

#include "platform/FileSystem.h"
#include "platform/SystemInfo.h"
#include "platform/TimeService.h"
#include "platform/Volumes.h"

namespace korvane::platform::win32 {

// A disk file of this machine opened for reading at any offset; null when it cannot be opened or
// is not a disk file. `shareDelete` lets others delete or rename it while it is open (the
// offline side reads evidence that other tools may be handling).
std::unique_ptr<ReadableFile> openDiskFileForReading(std::u16string_view path, bool shareDelete = false);

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<FileSearch> findFirst(std::u16string_view pattern, FindRecord& first) override;
  bool attributes(std::u16string_view path, std::uint32_t& attributes) override;
  std::unique_ptr<ReadableFile> openForReading(std::u16string_view path) override;
  std::unique_ptr<OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) override;
  std::unique_ptr<OutputFile> standardOutput() override;
  bool deleteFile(std::u16string_view path) override;
};

class Win32Volumes final : public Volumes {
 public:
  std::uint32_t logicalDrives() override;
  bool dosDeviceTarget(char16_t letter, std::u16string& target) override;
  std::uint32_t driveType(std::u16string_view root) override;
  bool volumeSerial(std::u16string_view root, std::uint32_t& serial) override;
  bool longPathName(std::u16string_view path, std::u16string& longPath) override;
};

class Win32SystemInfo final : public SystemInfo {
 public:
  std::u16string windowsFolder() override;
  std::u16string systemFolder() override;
  bool isWow64Process() override;
  std::u16string programPath() override;
  std::u16string tempFolder() override;
  OsVersion osVersion() override;
  std::u16string expandEnvironmentStrings(std::u16string_view text) override;
  std::u16string ansiToWide(std::span<const std::uint8_t> bytes) override;
};

class Win32TimeService final : public TimeService {
 public:
  bool utcToLocal(const SystemTime& utc, SystemTime& local) override;
  bool localToUtc(const SystemTime& local, SystemTime& utc) override;
  FileTime utcToLocalNowOffset(FileTime utc) override;
  FileTime localToUtcNowOffset(FileTime local) override;
  std::u16string formatShortDate(const SystemTime& time) override;
  std::u16string formatTime(const SystemTime& time) override;
};

class Win32Clock final : public Clock {
 public:
  FileTime now() override;
};

}  // namespace korvane::platform::win32
