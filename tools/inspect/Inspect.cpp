#include "Inspect.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "base/JsonText.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/idlist/ShellItem.h"

namespace korvane::inspect {

std::string jsonQuoted(std::string_view utf8) {
  std::string out;
  appendJsonString(out, utf8);
  return out;
}

std::string jsonQuoted(std::u16string_view text) { return jsonQuoted(toUtf8(text)); }

std::string jsonHex(std::uint64_t value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "\"0x%0*llx\"", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string jsonTime(std::uint64_t fileTime) {
  return fileTime == 0 ? "null" : jsonQuoted(formats::fileTimeIso(fileTime));
}

std::string shellItemFields(const formats::idlist::ShellItem& item) {
  std::string fields;
  if (item.folder) fields += ",\"folder\":" + jsonQuoted(item.folder->text());
  if (!item.volume.empty()) fields += ",\"volume\":" + jsonQuoted(item.volume);
  if (!item.shortName.empty()) fields += ",\"short_name\":" + jsonQuoted(item.shortName);
  if (!item.longName.empty()) fields += ",\"long_name\":" + jsonQuoted(item.longName);
  if (!item.location.empty()) fields += ",\"location\":" + jsonQuoted(item.location);
  if (!item.storedPath.empty()) fields += ",\"stored_path\":" + jsonQuoted(item.storedPath);
  if (!item.archiveName.empty()) fields += ",\"archive_name\":" + jsonQuoted(item.archiveName);
  return fields;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path, std::size_t limit) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  if (const auto size = std::filesystem::file_size(path, ec); !ec)
    bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
  // Block by block: a pipe or device has no size, and a dump may be far larger than the limit.
  char block[1 << 16];
  while (bytes.size() < limit) {
    in.read(block, static_cast<std::streamsize>(std::min(sizeof block, limit - bytes.size())));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace korvane::inspect
