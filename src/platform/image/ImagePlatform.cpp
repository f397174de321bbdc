/*
 * Assembles a Platform whose services answer from an offline installation under an ImageRoot. The
 * Windows version is worked out first: from the SOFTWARE hive, else from the kernel's file
 * version, else from how user profiles are laid out. It is stored on the system service before the
 * special folders are built from the registry and that service. The shell reaches the folders
 * through lambdas holding their own copy. The time service uses the image's time zone. The caller
 * may receive one notice for each missing hive, naming what is skipped or guessed.
 */
#include "platform/image/ImagePlatform.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/Text.h"
#include "formats/pe/VersionInfo.h"
#include "platform/RegistryValue.h"
#include "platform/image/ImageDecompressor.h"
#include "platform/image/ImageEventLogs.h"
#include "platform/image/ImageFileSystem.h"
#include "platform/image/ImageRegistry.h"
#include "platform/image/ImageShell.h"
#include "platform/image/ImageSpecialFolders.h"
#include "platform/image/ImageSystem.h"
#include "platform/image/ImageTaskScheduler.h"
#include "platform/image/ImageTime.h"
#include "platform/image/ImageVersionResources.h"

namespace korvane::platform::image {
namespace {

// The version the SOFTWARE hive records: the major and minor numbers of Windows 10 and later,
// else the "CurrentVersion" text ("6.1", "5.1").
std::optional<OsVersion> registeredVersion(Registry& registry) {
  std::unique_ptr<RegistryKey> key;
  // Any nonzero status means the key is missing, for example when there is no SOFTWARE hive.
  if (registry.openKey(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", registry_access::read,
                       key) != 0)
    return std::nullopt;
  OsVersion version;
  // A major number of 0 counts as absent, so the code falls back to the "CurrentVersion" text.
  if (const auto major = readDwordValue(*key, u"CurrentMajorVersionNumber"); major && *major != 0) {
    version.major = *major;
    version.minor = readDwordValue(*key, u"CurrentMinorVersionNumber").value_or(0);
  } else {
    const std::string text = toUtf8(readStringValue(*key, u"CurrentVersion"));
    unsigned a = 0, b = 0;
    // "6.1" gives 6 and 1, and "6" gives 6 and 0. Empty text, text with no leading number, or a
    // major of 0 gives no version.
    if (std::sscanf(text.c_str(), "%u.%u", &a, &b) < 1 || a == 0) return std::nullopt;
    version.major = a;
    version.minor = b;
  }
  const std::string build = toUtf8(readStringValue(*key, u"CurrentBuildNumber"));
  // strtoul stops at the first non-digit, so a missing or empty build number yields 0.
  version.build = static_cast<std::uint32_t>(std::strtoul(build.c_str(), nullptr, 10));
  return version;
}

// The kernel's file version (10.0.19041.1 on Windows 10 2004), which a triage copy may keep
// when it lacks the SOFTWARE hive.
std::optional<OsVersion> kernelVersion(VersionResources& resources, const std::u16string& systemFolder) {
  std::vector<std::uint8_t> block;
  if (!resources.fileVersionInfo(systemFolder + u"\\ntoskrnl.exe", block)) return std::nullopt;
  std::span<const std::uint8_t> value;
  if (!resources.queryValue(block, u"\\", value)) return std::nullopt;
  const auto fixed = formats::pe::readFixedFileInfo(formats::ByteView(value));
  // The high word of fileVersionMS is the major number, and 0 is rejected as no real version.
  if (!fixed || (fixed->fileVersionMS >> 16) == 0) return std::nullopt;
  OsVersion version;
  // With fileVersionMS 0x000A0000 and fileVersionLS 0x4A610001, this gives 10.0 and build 0x4A61,
  // which is 19041.
  version.major = fixed->fileVersionMS >> 16;
  version.minor = fixed->fileVersionMS & 0xFFFF;
  version.build = fixed->fileVersionLS >> 16;
  return version;
}

std::string versionText(const OsVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor);
}

// The imaged system's version, and where it came from when not from its SOFTWARE hive. Without
// the hive and the kernel, the profile's layout bounds it: "Documents and Settings" is XP's
// (5.1), "Users" anything from Vista on, taken as the newest (10.0).
OsVersion imagedVersion(Registry& registry, VersionResources& resources, const ImageRoot& root,
                        const std::u16string& systemFolder, std::string& guess) {
  if (const auto version = registeredVersion(registry)) return *version;
  if (const auto version = kernelVersion(resources, systemFolder)) {
    guess = versionText(*version) + " from the kernel's file version";
    return *version;
  }
  const std::u16string& profile = root.userProfile();
  // The two drive characters are skipped, so "C:\Documents and Settings\Owner" counts as the old
  // layout. A profile of two characters or fewer compares as empty and yields 10.0.
  const bool oldLayout =
      startsWithNoCase(profile.size() > 2 ? std::u16string_view(profile).substr(2) : u"", u"\\Documents and Settings\\");
  OsVersion version;
  version.major = oldLayout ? 5 : 10;
  version.minor = oldLayout ? 1 : 0;
  // `guess` is filled only by the fallbacks. A version read from the hive leaves it empty, and
  // that is what the SOFTWARE notice would then quote.
  guess = versionText(version) + (oldLayout ? ", the profiles' layout being XP's" : ", the newest the profiles' layout allows");
  return version;
}

// One line per missing hive: what offline mode skips or guesses without it.
std::vector<std::string> noticesFor(const ImageRegistry::Present& present, const std::string& versionGuess) {
  std::vector<std::string> notices;
  if (!present.system)
    notices.push_back("the image has no SYSTEM hive: times are shown in UTC, crash dumps are looked for in the "
                      "default folder only");
  if (!present.software)
    notices.push_back("the image has no SOFTWARE hive: the machine's installed software and the scheduled task runs "
                      "are skipped, common folders take their default paths, the Windows version is taken as " +
                      versionGuess);
  if (!present.user)
    notices.push_back("the user has no NTUSER.DAT: open/save dialog history, the user's installed software and the "
                      "folder views kept there are skipped, the user's folders take their default paths");
  else if (!present.userClasses)
    notices.push_back("the user has no UsrClass.dat: the folder views it keeps (Windows Vista and later) are skipped");
  return notices;
}

}  // namespace

Platform makeImagePlatform(std::shared_ptr<const ImageRoot> root, std::u16string programPath,
                           std::vector<std::string>* notices, std::shared_ptr<TimeService> formats) {
  Platform platform;
  platform.files = std::make_shared<ImageFileSystem>(root);
  platform.volumes = std::make_shared<ImageVolumes>(root);
  auto registry = std::make_shared<ImageRegistry>(root);
  auto versionResources = std::make_shared<ImageVersionResources>(root);
  auto system = std::make_shared<ImageSystemInfo>(root, std::move(programPath));
  std::string versionGuess;
  // The version must be set before `folders` is built from `system` below.
  system->setOsVersion(imagedVersion(*registry, *versionResources, *root, system->systemFolder(), versionGuess));
  platform.registry = registry;
  platform.system = system;
  auto shell = std::make_shared<ImageShell>(root);
  const ImageSpecialFolders folders(root, registry, system);
  // The lambdas capture `folders` by value, so the copies outlive this function's local.
  shell->setSpecialFolders([folders](int csidl, std::u16string& path) { return folders.path(csidl, path); });
  shell->setShellFolders([folders](std::u16string_view id, std::u16string& path) { return folders.shellFolderPath(id, path); });
  platform.shell = shell;
  platform.taskScheduler = std::make_shared<ImageTaskScheduler>(root);
  platform.classicEventLog = std::make_shared<ImageClassicEventLog>(root);
  platform.xmlEventLog = std::make_shared<ImageXmlEventLog>(root);
  platform.versionResources = versionResources;
  platform.decompressor = std::make_shared<ImageDecompressor>();
  // Without a time zone in the image, a default TimeZone is used, which matches the notice that
  // times are shown in UTC.
  platform.time = std::make_shared<ImageTimeService>(imagedTimeZone(*registry).value_or(TimeZone()), std::move(formats));
  platform.clock = std::make_shared<SystemClock>();
  // Notices replace the vector's contents rather than appending to it.
  if (notices) *notices = noticesFor(registry->presentHives(), versionGuess);
  return platform;
}

}  // namespace korvane::platform::image
