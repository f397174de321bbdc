/*
 * Thin wrappers over the platform's system, file and output services, bounding each system path to
 * kPathCapacity, plus string helpers that split paths at separators; writeWideText encodes the
 * text itself before handing the bytes to the output file.
 */
#include "support/Paths.h"

#include <vector>

#include "base/StringOps.h"
#include "platform/Platform.h"

namespace korvane {

std::u16string windowsFolder() { return bounded(platform::current().system->windowsFolder(), kPathCapacity); }

std::u16string systemFolder() { return bounded(platform::current().system->systemFolder(), kPathCapacity); }

std::u16string nativeSystemFolder() {
  // Only a WOW64 process needs the alias; any other already sees the native folder.
  if (!platform::current().system->isWow64Process()) return systemFolder();
  std::u16string folder = windowsFolder();
  appendBackslash(folder);
  // For example "C:\Windows" becomes "C:\Windows\Sysnative".
  appendBounded(folder, u"Sysnative", kPathCapacity);
  return folder;
}

std::u16string programPath() { return bounded(platform::current().system->programPath(), kPathCapacity); }

std::u16string programFolder() {
  std::u16string path = programPath();
  const auto slash = path.rfind(u'\\');
  // "C:\Tools\app.exe" gives "C:\Tools"; only a backslash counts here.
  if (slash != std::u16string::npos) path.resize(slash);
  return path;
}

std::u16string_view fileNamePart(std::u16string_view path) {
  // A plain backwards walk: this runs for every row of every filter and sort.
  for (std::size_t i = path.size(); i > 0; --i)
    if (path[i - 1] == u'\\' || path[i - 1] == u'/') return path.substr(i);
  return path;
}

std::u16string folderPart(std::u16string_view path) {
  // Unlike fileNamePart, a forward slash does not count: for "a/b" this gives an empty string
  // while fileNamePart gives "b".
  const auto slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash));
}

void replaceWithUnderscore(std::u16string& text, char16_t character) {
  for (auto& c : text)
    if (c == character) c = u'_';
}

bool fileExists(std::u16string_view path) {
  std::uint32_t attributes = 0;
  // Whether the attribute query succeeds is the whole test; the attributes themselves are not
  // looked at.
  return platform::current().files->attributes(path, attributes);
}

std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view path) {
  return platform::current().files->openForReading(path);
}

std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) {
  return platform::current().files->createForWriting(path, error);
}

bool writeWideText(platform::OutputFile& file, std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first: 'A' (0x0041) is written as 0x41, 0x00.
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return file.write(bytes.data(), bytes.size());
}

bool writeBytes(platform::OutputFile& file, const void* bytes, std::size_t count) { return file.write(bytes, count); }

}  // namespace korvane
