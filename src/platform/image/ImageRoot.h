#pragma once
// An offline Windows installation under a folder of this machine: where its drive, its Windows
// folder and the chosen user's profile are, and how a Windows path inside it maps to a file here.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::platform::image {

class ImageRoot {
 public:
  // Opens the installation under `root` (a mounted volume or a triage copy keeping the volume's
  // layout). `user` names the profile to treat as the current user; empty means the profile
  // whose NTUSER.DAT was written last. Null with `error` set when `root` is not a folder or holds
  // no Windows folder.
  static std::shared_ptr<const ImageRoot> open(const std::filesystem::path& root, std::u16string_view user,
                                               std::string& error);

  const std::filesystem::path& hostRoot() const { return hostRoot_; }
  // The drive letter the installation had ('C').
  char16_t systemDrive() const { return systemDrive_; }
  // "C:\Windows", in the letter case found on disk.
  const std::u16string& windowsFolder() const { return windowsFolder_; }
  // "C:\Users\alice" (or "C:\Documents and Settings\alice"); empty when the image has no profile.
  const std::u16string& userProfile() const { return userProfile_; }
  const std::u16string& userName() const { return userName_; }
  // The folder names of every profile that has an NTUSER.DAT, sorted ignoring case: the users
  // "/user *" reads in turn.
  const std::vector<std::u16string>& profileNames() const { return profileNames_; }

  // The file or folder here that a Windows path of the image names ("C:\Windows\Prefetch\X.pf",
  // "\Windows\..." or "Windows\..."), each component matched ignoring case (the exact name wins
  // when several match). Nothing when a component is missing, the drive is not the system drive,
  // or ".." would leave the root.
  std::optional<std::filesystem::path> resolve(std::u16string_view windowsPath) const;
  // The Windows path of a file here under the root ("C:\..."); empty when it lies outside.
  std::u16string windowsPathOf(const std::filesystem::path& hostPath) const;

 private:
  ImageRoot() = default;
  std::filesystem::path hostRoot_;
  char16_t systemDrive_ = u'C';
  std::u16string windowsFolder_;
  std::u16string userProfile_;
  std::u16string userName_;
  std::vector<std::u16string> profileNames_;
};

}  // namespace korvane::platform::image
