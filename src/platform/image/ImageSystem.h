#pragma once
// The system facts of an offline installation: its folders, its environment, its drives.

#include <memory>

#include "platform/SystemInfo.h"
#include "platform/Volumes.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageSystemInfo final : public SystemInfo {
 public:
  // `programPath` is this program's own file on this machine.
  ImageSystemInfo(std::shared_ptr<const ImageRoot> root, std::u16string programPath, OsVersion version = {});
  std::u16string windowsFolder() override { return root_->windowsFolder(); }
  std::u16string systemFolder() override { return systemFolder_; }
  // The image is read as it lies on disk: no 32-bit redirection applies.
  bool isWow64Process() override { return false; }
  std::u16string programPath() override { return programPath_; }
  std::u16string tempFolder() override;
  OsVersion osVersion() override { return version_; }
  void setOsVersion(OsVersion version) { version_ = version; }
  // The variables a Windows session of the chosen user would have (SystemRoot, windir,
  // SystemDrive, ProgramFiles, ProgramData, USERPROFILE, APPDATA, LOCALAPPDATA, ...).
  std::u16string expandEnvironmentStrings(std::u16string_view text) override;

 private:
  static bool isOldProfileLayout(std::u16string_view profile);
  std::shared_ptr<const ImageRoot> root_;
  std::u16string systemFolder_;
  std::u16string programPath_;
  OsVersion version_;
};

class ImageVolumes final : public Volumes {
 public:
  explicit ImageVolumes(std::shared_ptr<const ImageRoot> root) : root_(std::move(root)) {}
  // Only the system drive exists in an image.
  std::uint32_t logicalDrives() override;
  bool dosDeviceTarget(char16_t letter, std::u16string& target) override;
  std::uint32_t driveType(std::u16string_view root) override;
  bool volumeSerial(std::u16string_view root, std::uint32_t& serial) override;
  // The path with every component in the letter case found on disk.
  bool longPathName(std::u16string_view path, std::u16string& longPath) override;
  // What the system volume was called and numbered on the imaged system. Unless set, it is
  // learnt on first use from the paths the image's prefetch files record for its Windows folder
  // (\DEVICE\HARDDISKVOLUME2\WINDOWS\..., or \VOLUME{...-serial}\WINDOWS\... on Windows 10).
  void setSystemVolume(std::u16string devicePath, std::uint32_t serial) {
    devicePath_ = std::move(devicePath);
    serial_ = serial;
    discovered_ = true;
  }

 private:
  bool isSystemDrive(std::u16string_view root) const;
  void discover();
  std::shared_ptr<const ImageRoot> root_;
  std::u16string devicePath_;
  std::uint32_t serial_ = 0;
  bool discovered_ = false;
};

}  // namespace korvane::platform::image
