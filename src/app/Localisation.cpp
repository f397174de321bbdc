/*
 * Finds the program's own path and derives the language file's path from it. On Linux it falls
 * back to the process's /proc/self/exe link. The template is stamped with the program's file
 * version, or with kVersion when none can be read. It is written through the stored resource
 * callback, which stays empty unless setLanguageTemplateResources ran first.
 */
#include "app/Localisation.h"

#include <cstdio>
#include <filesystem>

#include "app/Program.h"
#include "base/Text.h"
#include "support/Localisation.h"
#include "support/Paths.h"
#include "support/VersionInfo.h"

namespace korvane::app {
namespace {

// The program file. The Linux program without an installed platform asks its own process.
std::u16string ownProgramPath() {
  std::u16string path = programPath();
#ifndef _WIN32
  if (path.empty()) {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) path = fromUtf8(self.string());
  }
#endif
  return path;
}

std::function<void(LanguageFileWriter&)>& templateResources() {
  // A function-local static, so the callback exists on first use whatever the order in which files
  // are initialised.
  static std::function<void(LanguageFileWriter&)> resources;
  return resources;
}

}  // namespace

void setLanguageTemplateResources(std::function<void(LanguageFileWriter&)> resources) {
  templateResources() = std::move(resources);
}

bool writeLanguageTemplate() {
  const std::u16string program = ownProgramPath();
  VersionInfo info;
  std::u16string version;
  if (readVersionInfo(info, program)) version = info.fileVersion;
  // An unreadable or blank file version falls back to kVersion, so the template always carries a
  // version such as 0.1.0.
  if (version.empty()) version = fromAscii(kVersion);
  const std::u16string file = languageFilePath(program);
  if (saveLanguageFile(file, version, templateResources())) return true;
  std::fprintf(stderr, "korvane: cannot write the language file %s\n", toUtf8(file).c_str());
  return false;
}

void loadLanguageFile() { localisation().load(languageFilePath(ownProgramPath())); }

}  // namespace korvane::app
