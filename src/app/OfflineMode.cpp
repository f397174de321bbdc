#include "app/OfflineMode.h"

#include "platform/image/HostPaths.h"
#include "platform/image/ImagePlatform.h"
#include "support/Text.h"

#ifdef _WIN32
#include "platform/win32/Win32Files.h"
#endif

namespace korvane::app {
namespace {
std::u16string& configOverride() {
  static std::u16string file;
  return file;
}
}  // namespace

OfflineOptions offlineOptionsOf(const CommandLine& line) {
  OfflineOptions options;
  for (int i = 0; i < line.count(); ++i) {
    const auto argument = line.arg(i);
    if (equalsNoCase(argument, u"/source")) options.source = line.arg(i + 1);
    else if (equalsNoCase(argument, u"/user")) options.user = line.arg(i + 1);
    else if (equalsNoCase(argument, u"/cfg")) options.configFile = line.arg(i + 1);
  }
  configOverride() = options.configFile;
  return options;
}

bool installImagePlatform(const OfflineOptions& options, std::u16string programPath, std::string& error,
                          std::vector<std::string>* notices) {
  auto root = platform::image::ImageRoot::open(platform::image::hostPath(options.source), options.user, error);
  if (!root) return false;
  std::shared_ptr<platform::TimeService> formats;
#ifdef _WIN32
  // Dates and times are written in this machine's formats, as in live mode; the zone stays
  // the image's.
  formats = std::make_shared<platform::win32::Win32TimeService>();
#endif
  auto services = platform::image::makeImagePlatform(std::move(root), std::move(programPath), notices, formats);
#ifdef _WIN32
  services.clock = std::make_shared<platform::win32::Win32Clock>();
#endif
  platform::install(std::move(services));
  return true;
}

const std::u16string& configFileOverride() { return configOverride(); }

}  // namespace korvane::app
