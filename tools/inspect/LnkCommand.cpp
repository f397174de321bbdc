// korvane-inspect lnk FILE: the shortcut's header, link information, strings, the target the
// readers resolve, and one line per item of its item-ID list.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Inspect.h"
#include "formats/common/FileTimeText.h"
#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"
#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"
#include "support/Text.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
std::string quoted(const std::u16string& text) { return quoted(toUtf8(text)); }
std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "\"0x%08x\"", value);
  return text;
}
std::string timeText(FileTime time) { return time == 0 ? "null" : quoted(fileTimeIso(time)); }

const char* sourceName(lnk::TargetSource source) {
  switch (source) {
    case lnk::TargetSource::LinkInfo: return "link_info";
    case lnk::TargetSource::IdList: return "id_list";
    case lnk::TargetSource::Environment: return "environment";
  }
  return "";
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect lnk FILE\n", stderr);
    return 1;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "korvane-inspect lnk: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto link = lnk::readShellLink(ByteView(bytes.data(), bytes.size()), &error);
  if (!link) {
    std::fprintf(stderr, "korvane-inspect lnk: %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }

  const auto& h = link->header;
  const auto target = lnk::resolveTarget(*link);
  std::string line = "{\"record\":\"link\",\"file\":" + quoted(args[0]) + ",\"flags\":" + hex(h.flags) +
                     ",\"attributes\":" + hex(h.attributes) + ",\"creation_time\":" + timeText(h.creationTime) +
                     ",\"access_time\":" + timeText(h.accessTime) + ",\"write_time\":" + timeText(h.writeTime) +
                     ",\"file_size\":" + std::to_string(h.fileSize);
  if (link->info) {
    const auto& info = *link->info;
    line += ",\"local_base_path\":" + quoted(info.localBasePath) + ",\"net_name\":" + quoted(info.netName) +
            ",\"common_path_suffix\":" + quoted(info.commonPathSuffix) + ",\"link_info_path\":" +
            quoted(info.targetPath());
    if (info.hasVolume) line += ",\"drive_type\":" + std::to_string(info.driveType) + ",\"drive_serial\":" + hex(info.driveSerial);
  }
  if (link->hasIdList) {
    const auto path = idlist::pathFromIdList(ByteView(link->idList.data(), link->idList.size()));
    line += ",\"id_list_path\":" + (path ? quoted(*path) : std::string("null"));
  }
  if (!link->relativePath.empty()) line += ",\"relative_path\":" + quoted(link->relativePath);
  if (!link->environmentPath.empty()) line += ",\"environment_path\":" + quoted(link->environmentPath);
  line += ",\"target\":" + (target ? quoted(target->path) : std::string("null"));
  if (target) line += ",\"target_source\":" + quoted(std::string(sourceName(target->source)));
  line += std::string(",\"complete\":") + (link->complete ? "true" : "false") + "}";
  std::puts(line.c_str());

  if (link->hasIdList) {
    const auto split = idlist::splitItems(ByteView(link->idList.data(), link->idList.size()));
    int index = 0;
    for (const ByteView bytesOfItem : split.items) {
      const auto item = idlist::readShellItem(bytesOfItem);
      char cls[8];
      std::snprintf(cls, sizeof cls, "0x%02x", item.classType);
      std::string itemLine = "{\"record\":\"item\",\"index\":" + std::to_string(index++) + ",\"class\":\"" + cls +
                             "\",\"kind\":\"" + idlist::itemKindName(item.kind) + "\"";
      if (item.folder) itemLine += ",\"folder\":" + quoted(item.folder->text());
      if (!item.volume.empty()) itemLine += ",\"volume\":" + quoted(item.volume);
      if (!item.shortName.empty()) itemLine += ",\"short_name\":" + quoted(item.shortName);
      if (!item.longName.empty()) itemLine += ",\"long_name\":" + quoted(item.longName);
      if (!item.location.empty()) itemLine += ",\"location\":" + quoted(item.location);
      if (!item.storedPath.empty()) itemLine += ",\"stored_path\":" + quoted(item.storedPath);
      std::puts((itemLine + "}").c_str());
    }
  }
  return 0;
}

const Registration registration{Command{"lnk", "lnk FILE", run}};

}  // namespace
}  // namespace korvane::inspect
