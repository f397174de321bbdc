#include "platform/image/ImageSpecialFolders.h"

#include <vector>

#include "support/Text.h"

namespace korvane::platform::image {
namespace {

struct Folder {
  int csidl;
  std::u16string_view value;   // the name under Shell Folders
  bool common;                 // under HKEY_LOCAL_MACHINE
  std::u16string_view vista;   // below the profile (or %ProgramData% / %PUBLIC% when common)
  std::u16string_view xp;      // below the profile (or All Users) on XP-era systems
};

constexpr Folder kFolders[] = {
    {2, u"Programs", false, u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs", u"Start Menu\\Programs"},
    {5, u"Personal", false, u"Documents", u"My Documents"},
    {6, u"Favorites", false, u"Favorites", u"Favorites"},
    {7, u"Startup", false, u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup",
     u"Start Menu\\Programs\\Startup"},
    {8, u"Recent", false, u"AppData\\Roaming\\Microsoft\\Windows\\Recent", u"Recent"},
    {9, u"SendTo", false, u"AppData\\Roaming\\Microsoft\\Windows\\SendTo", u"SendTo"},
    {11, u"Start Menu", false, u"AppData\\Roaming\\Microsoft\\Windows\\Start Menu", u"Start Menu"},
    {13, u"My Music", false, u"Music", u"My Documents\\My Music"},
    {14, u"My Video", false, u"Videos", u"My Documents\\My Videos"},
    {16, u"Desktop", false, u"Desktop", u"Desktop"},
    {19, u"NetHood", false, u"AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts", u"NetHood"},
    {21, u"Templates", false, u"AppData\\Roaming\\Microsoft\\Windows\\Templates", u"Templates"},
    {22, u"Common Start Menu", true, u"Microsoft\\Windows\\Start Menu", u"Start Menu"},
    {23, u"Common Programs", true, u"Microsoft\\Windows\\Start Menu\\Programs", u"Start Menu\\Programs"},
    {24, u"Common Startup", true, u"Microsoft\\Windows\\Start Menu\\Programs\\StartUp", u"Start Menu\\Programs\\Startup"},
    {25, u"Common Desktop", true, u"", u"Desktop"},
    {26, u"AppData", false, u"AppData\\Roaming", u"Application Data"},
    {27, u"PrintHood", false, u"AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts", u"PrintHood"},
    {28, u"Local AppData", false, u"AppData\\Local", u"Local Settings\\Application Data"},
    {32, u"Cache", false, u"AppData\\Local\\Microsoft\\Windows\\INetCache", u"Local Settings\\Temporary Internet Files"},
    {33, u"Cookies", false, u"AppData\\Local\\Microsoft\\Windows\\INetCookies", u"Cookies"},
    {34, u"History", false, u"AppData\\Local\\Microsoft\\Windows\\History", u"Local Settings\\History"},
    {35, u"Common AppData", true, u"", u"Application Data"},
    {39, u"My Pictures", false, u"Pictures", u"My Documents\\My Pictures"},
    {46, u"Common Documents", true, u"", u"Documents"},
};

constexpr std::u16string_view kShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::u16string_view kUserShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

}  // namespace

std::u16string ImageSpecialFolders::fromRegistry(RegistryRoot root, std::u16string_view key,
                                                 std::u16string_view value) const {
  std::unique_ptr<RegistryKey> opened;
  if (registry_->openKey(root, key, registry_access::read, opened) != 0) return {};
  std::uint32_t size = 0, type = 0;
  if (opened->queryValue(value, &type, nullptr, size) != 0 || size < 2 || size > 4096) return {};
  std::vector<std::uint8_t> data(size);
  if (opened->queryValue(value, &type, data.data(), size) != 0) return {};
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

bool ImageSpecialFolders::path(int csidl, std::u16string& path) const {
  path.clear();
  const std::u16string windows = root_->windowsFolder();
  if (csidl == 36) path = windows;                               // CSIDL_WINDOWS
  else if (csidl == 37) path = system_->systemFolder();          // CSIDL_SYSTEM
  else if (csidl == 20) path = windows + u"\\Fonts";             // CSIDL_FONTS
  else if (csidl == 38) path = system_->expandEnvironmentStrings(u"%ProgramFiles%");
  else if (csidl == 40) path = root_->userProfile();             // CSIDL_PROFILE
  if (!path.empty()) return true;

  const Folder* folder = nullptr;
  for (const auto& f : kFolders)
    if (f.csidl == csidl) folder = &f;
  if (folder == nullptr) return false;
  const RegistryRoot hive = folder->common ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
  path = fromRegistry(hive, kShellFolders, folder->value);
  if (path.empty()) path = system_->expandEnvironmentStrings(fromRegistry(hive, kUserShellFolders, folder->value));
  if (!path.empty()) return true;

  // The standard layout of the image's generation.
  const std::u16string profile = root_->userProfile();
  const bool oldLayout = startsWithNoCase(profile.size() > 2 ? std::u16string_view(profile).substr(2) : u"",
                                          u"\\Documents and Settings\\");
  const std::u16string_view below = oldLayout ? folder->xp : folder->vista;
  if (folder->common) {
    const std::u16string base = oldLayout ? system_->expandEnvironmentStrings(u"%ALLUSERSPROFILE%")
                                : csidl == 25 || csidl == 46 ? system_->expandEnvironmentStrings(u"%PUBLIC%")
                                                             : system_->expandEnvironmentStrings(u"%ProgramData%");
    path = below.empty() ? base : base + u"\\" + std::u16string(below);
    if (csidl == 25 && !oldLayout) path = base + u"\\Desktop";
    if (csidl == 46 && !oldLayout) path = base + u"\\Documents";
    return true;
  }
  if (profile.empty()) return false;
  path = profile + u"\\" + std::u16string(below);
  return true;
}

}  // namespace korvane::platform::image
