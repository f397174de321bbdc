/*
 * Reads the text fields of a program file's version resource through the platform's version
 * resources. It fetches the block, then picks the string table named by the first translation if
 * that table exists, and otherwise keeps the default name. Four fields are then copied, each
 * decoded, bounded and trimmed.
 */
#include "support/VersionInfo.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace korvane {
namespace {

std::u16string textOf(std::span<const std::uint8_t> bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Little-endian UTF-16, stopping at the first zero character; an odd last byte is ignored. For
    // example, bytes 41 00 42 00 00 00 give "AB".
    const auto c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

}  // namespace

bool readVersionInfo(VersionInfo& info, std::u16string_view path) {
  auto& resources = *platform::current().versionResources;
  std::vector<std::uint8_t> block;
  if (!resources.fileVersionInfo(path, block)) return false;
  // Cleared only after the block is obtained, so a failed read leaves info as it was.
  info = VersionInfo{};

  std::u16string table = u"040904E4";
  std::span<const std::uint8_t> value;
  if (resources.queryValue(block, u"\\VarFileInfo\\Translation", value) && value.size() >= 4) {
    char text[16];
    // Two little-endian 16-bit words, language then code page, are printed as eight hex digits:
    // words 0x0409 and 0x04B0 give "040904B0".
    std::snprintf(text, sizeof text, "%4.4X%4.4X", static_cast<unsigned>(value[0] | (value[1] << 8)),
                  static_cast<unsigned>(value[2] | (value[3] << 8)));
    const std::u16string translated = fromAscii(text);
    if (resources.queryValue(block, u"\\StringFileInfo\\" + translated + u"\\", value)) table = translated;
  }

  const auto field = [&](std::u16string_view name, std::u16string& destination) {
    std::span<const std::uint8_t> bytes;
    // A missing field keeps the empty value it got from the reset.
    if (!resources.queryValue(block, u"\\StringFileInfo\\" + table + u"\\" + std::u16string(name), bytes)) return;
    destination = trimSpaces(bounded(textOf(bytes), VersionInfo::kFieldCapacity));
  };
  field(u"ProductName", info.productName);
  field(u"FileDescription", info.fileDescription);
  field(u"FileVersion", info.fileVersion);
  field(u"CompanyName", info.companyName);
  return true;
}

}  // namespace korvane
