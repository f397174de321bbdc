#pragma once
// The registry of an offline installation, read from its hive files:
//   HKEY_LOCAL_MACHINE\SOFTWARE, \SYSTEM   Windows\System32\config\SOFTWARE, SYSTEM
//                                           (CurrentControlSet is the set Select\Current names)
//   HKEY_CURRENT_USER                       the user's NTUSER.DAT
//   HKEY_CURRENT_USER\Software\Classes      the user's UsrClass.dat
//   HKEY_CLASSES_ROOT                       the user's classes over SOFTWARE\Classes: a key
//                                           present in either, its values from the user's
//                                           key when that exists
// Each hive is read once, at first use, with its transaction logs replayed in memory when it
// is dirty, and kept for the registry's life (and the life of any key still open on it). A
// missing hive leaves its keys "not found" (2).

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/Registry.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

// The files on this machine that hold an installation's hives; an empty path is a hive the
// installation lacks.
struct RegistryHiveFiles {
  std::filesystem::path software;
  std::filesystem::path system;
  std::filesystem::path user;         // NTUSER.DAT
  std::filesystem::path userClasses;  // UsrClass.dat
};

// Where the hives of the installation under `root` are: the config folder of its Windows
// folder, and the chosen user's profile (UsrClass.dat under AppData\Local, or under Local
// Settings\Application Data on XP).
RegistryHiveFiles findRegistryHives(const ImageRoot& root);

class ImageRegistry final : public Registry {
 public:
  explicit ImageRegistry(std::shared_ptr<const ImageRoot> root);
  explicit ImageRegistry(RegistryHiveFiles files);
  ~ImageRegistry() override;

  std::uint32_t openKey(RegistryRoot root, std::u16string_view path, std::uint32_t access,
                        std::unique_ptr<RegistryKey>& key) override;

  // Which hives could be read (a missing file and one damaged beyond reading are alike).
  struct Present {
    bool software = false, system = false, user = false, userClasses = false;
  };
  Present presentHives();

  struct Hives;  // the loaded hives, shared with the open keys

 private:
  std::shared_ptr<Hives> hives_;
};

}  // namespace korvane::platform::image
