#include "platform/image/ImagePlatform.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/image/ImageDecompressor.h"
#include "platform/image/ImageEventLogs.h"
#include "platform/image/ImageFileSystem.h"
#include "platform/image/ImageRegistry.h"
#include "platform/image/ImageShell.h"
#include "platform/image/ImageSpecialFolders.h"
#include "platform/image/ImageSystem.h"
#include "platform/image/ImageTaskScheduler.h"
#include "platform/image/ImageVersionResources.h"
#include "platform/image/PosixTime.h"
#include "support/Text.h"

namespace korvane::platform::image {
namespace {

std::u16string stringValue(RegistryKey& key, std::u16string_view name) {
  std::uint32_t size = 0, type = 0;
  if (key.queryValue(name, &type, nullptr, size) != 0 || size > 1024) return {};
  std::vector<std::uint8_t> data(size);
  if (key.queryValue(name, &type, data.data(), size) != 0) return {};
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// The version of the imaged system, from its SOFTWARE hive: the major and minor numbers of
// Windows 10 and later, else the "CurrentVersion" text ("6.1", "5.1").
OsVersion imagedVersion(Registry& registry) {
  OsVersion version;
  std::unique_ptr<RegistryKey> key;
  if (registry.openKey(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", registry_access::read,
                       key) != 0)
    return version;
  std::uint32_t major = 0, minor = 0, size = 4, type = 0;
  if (key->queryValue(u"CurrentMajorVersionNumber", &type, reinterpret_cast<std::uint8_t*>(&major), size) == 0 &&
      major != 0) {
    size = 4;
    key->queryValue(u"CurrentMinorVersionNumber", &type, reinterpret_cast<std::uint8_t*>(&minor), size);
    version.major = major;
    version.minor = minor;
  } else {
    const std::string text = toUtf8(stringValue(*key, u"CurrentVersion"));
    unsigned a = 0, b = 0;
    if (std::sscanf(text.c_str(), "%u.%u", &a, &b) >= 1) {
      version.major = a;
      version.minor = b;
    }
  }
  const std::string build = toUtf8(stringValue(*key, u"CurrentBuildNumber"));
  version.build = static_cast<std::uint32_t>(std::strtoul(build.c_str(), nullptr, 10));
  return version;
}

}  // namespace

Platform makeImagePlatform(std::shared_ptr<const ImageRoot> root, std::u16string programPath) {
  Platform platform;
  platform.files = std::make_shared<ImageFileSystem>(root);
  platform.volumes = std::make_shared<ImageVolumes>(root);
  auto registry = std::make_shared<ImageRegistry>(root);
  auto system = std::make_shared<ImageSystemInfo>(root, std::move(programPath), imagedVersion(*registry));
  platform.registry = registry;
  platform.system = system;
  auto shell = std::make_shared<ImageShell>(root);
  const ImageSpecialFolders folders(root, registry, system);
  shell->setSpecialFolders([folders](int csidl, std::u16string& path) { return folders.path(csidl, path); });
  shell->setShellFolders([folders](std::u16string_view id, std::u16string& path) { return folders.shellFolderPath(id, path); });
  platform.shell = shell;
  platform.taskScheduler = std::make_shared<ImageTaskScheduler>(root);
  platform.classicEventLog = std::make_shared<ImageClassicEventLog>(root);
  platform.xmlEventLog = std::make_shared<ImageXmlEventLog>(root);
  platform.versionResources = std::make_shared<ImageVersionResources>(root);
  platform.decompressor = std::make_shared<ImageDecompressor>();
  platform.time = std::make_shared<PosixTimeService>();
  platform.clock = std::make_shared<SystemClock>();
  return platform;
}

}  // namespace korvane::platform::image
