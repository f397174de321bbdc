/*
 * Resolves an offline installation's special folders and known folders to Windows paths. path()
 * answers a few numbers straight from the image root and the system info, then finds the number in
 * kFolders and reads the registry (Shell Folders, else User Shell Folders expanded through the
 * system info's environment), and only when both are empty builds the standard layout of the
 * profile's generation. shellFolderPath() treats the Public and OneDrive identifiers first, then
 * the kKnownFolders table, and takes any other identifier as a shell extension's class
 * registration. Every registry read yields a string, and an empty string is what moves each lookup
 * on to its next fallback.
 */
#include "platform/image/ImageSpecialFolders.h"

#include <vector>

#include "base/Text.h"
#include "platform/RegistryValue.h"

namespace korvane::platform::image {
namespace {

// One row per special-folder number that path() resolves through the registry and layout
// fallbacks; a number with no row makes path() return false unless it is one of those answered
// directly.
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

// Known folders without a special-folder number, kept under their identifier; below the
// profile by default.
struct KnownFolder {
  std::u16string_view id;
  std::u16string_view below;
};
// The OneDrive identifier is listed here as well, so when none of its own settings yields a path
// it still resolves through Shell Folders or the profile's "OneDrive" folder.
constexpr KnownFolder kKnownFolders[] = {
    {u"{374DE290-123F-4565-9164-39C4925E467B}", u"Downloads"},
    {u"{31C0DD25-9439-4F12-BF41-7FF4EDA38722}", u"3D Objects"},
    {u"{BFB9D5E0-C6A9-404C-B2B2-AE6DB6AF4968}", u"Links"},
    {u"{4C5C32FF-BB9D-43B0-B5B4-2D72E54EAAA4}", u"Saved Games"},
    {u"{56784854-C6CB-462B-8169-88E350ACB882}", u"Contacts"},
    {u"{7D1D3A04-DEBB-4115-95CF-2F29DA2920DA}", u"Searches"},
    {u"{A52BBA46-E9E1-435F-B3D9-28DAA648C0F6}", u"OneDrive"},
};
// The Public identifier is answered only from %PUBLIC%, never from the registry tables.
constexpr std::u16string_view kPublic = u"{DFDF76A2-C82A-4D63-906A-5644AC457385}";
// OneDrive keeps its folder in its own settings, not among the shell folders.
constexpr std::u16string_view kOneDrive = u"{A52BBA46-E9E1-435F-B3D9-28DAA648C0F6}";
// Each pair is a key and value under HKEY_CURRENT_USER, tried in order; the first that is
// non-empty after expansion wins.
constexpr std::u16string_view kOneDriveSettings[][2] = {
    {u"Software\\Microsoft\\OneDrive", u"UserFolder"},
    {u"Software\\Microsoft\\OneDrive\\Accounts\\Personal", u"UserFolder"},
    {u"Environment", u"OneDrive"},
};

// Shell Folders values are taken as they stand, while User Shell Folders values go through
// environment expansion in userFolderValue.
constexpr std::u16string_view kShellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::u16string_view kUserShellFolders =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

}  // namespace

// A failed open gives an empty string, which callers treat like any other empty answer: as "not
// set", moving on to their next source.
std::u16string ImageSpecialFolders::fromRegistry(RegistryRoot root, std::u16string_view key,
                                                 std::u16string_view value) const {
  std::unique_ptr<RegistryKey> opened;
  if (registry_->openKey(root, key, registry_access::read, opened) != 0) return {};
  return readStringValue(*opened, value);
}

// The Shell Folders value wins when non-empty; only otherwise is the User Shell Folders value read
// and expanded.
std::u16string ImageSpecialFolders::userFolderValue(RegistryRoot root, std::u16string_view value) const {
  std::u16string path = fromRegistry(root, kShellFolders, value);
  if (path.empty()) path = system_->expandEnvironmentStrings(fromRegistry(root, kUserShellFolders, value));
  return path;
}

bool ImageSpecialFolders::shellFolderPath(std::u16string_view id, std::u16string& path) const {
  path.clear();
  if (equalsNoCase(id, kPublic)) {
    path = system_->expandEnvironmentStrings(u"%PUBLIC%");
    // A '%' left after expansion means the variable was not known and stayed as written, so the
    // text is not returned as a path.
    if (path.find(u'%') != std::u16string::npos) path.clear();
    return !path.empty();
  }
  if (equalsNoCase(id, kOneDrive)) {
    for (const auto& [key, value] : kOneDriveSettings) {
      path = system_->expandEnvironmentStrings(fromRegistry(RegistryRoot::CurrentUser, key, value));
      if (!path.empty()) return true;
    }
  }
  // For known folders the identifier itself is the value name under the user's folder keys; with
  // neither value set, "Downloads" becomes the profile plus "\Downloads", and an empty profile
  // gives false.
  for (const auto& folder : kKnownFolders) {
    if (!equalsNoCase(folder.id, id)) continue;
    path = userFolderValue(RegistryRoot::CurrentUser, folder.id);
    if (path.empty()) {
      const std::u16string profile = root_->userProfile();
      if (!profile.empty()) path = profile + u"\\" + std::u16string(folder.below);
    }
    return !path.empty();
  }
  // A shell extension's folder (Dropbox, Google Drive, Box, ... in the navigation pane).
  const std::u16string key = u"Software\\Classes\\CLSID\\" + std::u16string(id) + u"\\Instance\\InitPropertyBag";
  path = system_->expandEnvironmentStrings(fromRegistry(RegistryRoot::CurrentUser, key, u"TargetFolderPath"));
  if (path.find(u'%') != std::u16string::npos) path.clear();
  return !path.empty();
}

bool ImageSpecialFolders::path(int csidl, std::u16string& path) const {
  path.clear();
  const std::u16string windows = root_->windowsFolder();
  // Numbers answered directly; one of these yielding an empty path falls through to the table
  // search, which has no row for it, so the call returns false.
  if (csidl == 36) path = windows;                               // CSIDL_WINDOWS
  else if (csidl == 37) path = system_->systemFolder();          // CSIDL_SYSTEM
  else if (csidl == 20) path = windows + u"\\Fonts";             // CSIDL_FONTS
  else if (csidl == 38) path = system_->expandEnvironmentStrings(u"%ProgramFiles%");
  else if (csidl == 40) path = root_->userProfile();             // CSIDL_PROFILE
  if (!path.empty()) return true;

  const Folder* folder = nullptr;
  // The whole table is scanned and the last matching row is kept.
  for (const auto& f : kFolders)
    if (f.csidl == csidl) folder = &f;
  if (folder == nullptr) return false;
  // Common rows are read from HKEY_LOCAL_MACHINE, per-user rows from HKEY_CURRENT_USER.
  const RegistryRoot hive = folder->common ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
  path = userFolderValue(hive, folder->value);
  if (!path.empty()) return true;

  // The standard layout of the image's generation.
  const std::u16string profile = root_->userProfile();
  // The first two characters (the drive and colon) are skipped, so "C:\Documents and Settings\a"
  // selects the xp column and "C:\Users\a" the vista column.
  const bool oldLayout = startsWithNoCase(profile.size() > 2 ? std::u16string_view(profile).substr(2) : u"",
                                          u"\\Documents and Settings\\");
  const std::u16string_view below = oldLayout ? folder->xp : folder->vista;
  if (folder->common) {
    // Common folders sit under %ALLUSERSPROFILE% on the old layout, under %PUBLIC% for 25 and 46,
    // and under %ProgramData% otherwise; for example 23 on the new layout gives %ProgramData%
    // expanded plus "\Microsoft\Windows\Start Menu\Programs".
    const std::u16string base = oldLayout ? system_->expandEnvironmentStrings(u"%ALLUSERSPROFILE%")
                                : csidl == 25 || csidl == 46 ? system_->expandEnvironmentStrings(u"%PUBLIC%")
                                                             : system_->expandEnvironmentStrings(u"%ProgramData%");
    path = below.empty() ? base : base + u"\\" + std::u16string(below);
    // On the new layout these two rows have an empty vista column, so the path is rebuilt under
    // the Public base, as in "C:\Users\Public\Desktop".
    if (csidl == 25 && !oldLayout) path = base + u"\\Desktop";
    if (csidl == 46 && !oldLayout) path = base + u"\\Documents";
    return true;
  }
  // Per-user folders need a profile; without one there is no layout to build from.
  if (profile.empty()) return false;
  path = profile + u"\\" + std::u16string(below);
  return true;
}

}  // namespace korvane::platform::image
