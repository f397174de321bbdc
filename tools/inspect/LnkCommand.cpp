// korvane-inspect lnk FILE: the shortcut's header, link information, strings, the target the
// readers resolve, and one line per item of its item-ID list.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"
#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// This gives the JSON text for where the target came from. A value outside the three cases gives
// an empty string.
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
  const auto file = readFile(args[0]);
  if (!file) {
    std::fprintf(stderr, "korvane-inspect lnk: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t>& bytes = *file;
  std::string error;
  // On failure readShellLink fills `error`, which is printed after the file name.
  const auto link = lnk::readShellLink(ByteView(bytes.data(), bytes.size()), &error);
  if (!link) {
    std::fprintf(stderr, "korvane-inspect lnk: %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }

  const auto& h = link->header;
  // When resolveTarget gives nothing, the record has "target": null and no target_source field.
  const auto target = lnk::resolveTarget(*link);
  // The whole link record is built as one string: flags and attributes as 8-digit hex strings,
  // zero times as null, and the size in decimal.
  std::string line = "{\"record\":\"link\",\"file\":" + jsonQuoted(args[0]) + ",\"flags\":" + jsonHex(h.flags) +
                     ",\"attributes\":" + jsonHex(h.attributes) + ",\"creation_time\":" + jsonTime(h.creationTime) +
                     ",\"access_time\":" + jsonTime(h.accessTime) + ",\"write_time\":" + jsonTime(h.writeTime) +
                     ",\"file_size\":" + std::to_string(h.fileSize);
  if (link->info) {
    const auto& info = *link->info;
    // All four link-info fields are written whenever link info exists, even when they are empty
    // strings.
    line += ",\"local_base_path\":" + jsonQuoted(info.localBasePath) + ",\"net_name\":" + jsonQuoted(info.netName) +
            ",\"common_path_suffix\":" + jsonQuoted(info.commonPathSuffix) +
            ",\"link_info_path\":" + jsonQuoted(info.targetPath());
    // The drive type and serial are added only when the link info holds a volume.
    if (info.hasVolume)
      line += ",\"drive_type\":" + std::to_string(info.driveType) + ",\"drive_serial\":" + jsonHex(info.driveSerial);
  }
  if (link->hasIdList) {
    // This is the path the item-ID list alone yields, shown next to the resolved target. It is
    // null when pathFromIdList gives none.
    const auto path = idlist::pathFromIdList(ByteView(link->idList.data(), link->idList.size()));
    line += ",\"id_list_path\":" + (path ? jsonQuoted(*path) : std::string("null"));
  }
  if (!link->relativePath.empty()) line += ",\"relative_path\":" + jsonQuoted(link->relativePath);
  if (!link->environmentPath.empty()) line += ",\"environment_path\":" + jsonQuoted(link->environmentPath);
  line += ",\"target\":" + (target ? jsonQuoted(target->path) : std::string("null"));
  if (target) line += ",\"target_source\":" + jsonQuoted(std::string(sourceName(target->source)));
  line += std::string(",\"complete\":") + (link->complete ? "true" : "false") + "}";
  std::puts(line.c_str());

  if (link->hasIdList) {
    // Item lines follow the link line, one per item that splitItems yields, indexed from 0.
    const auto split = idlist::splitItems(ByteView(link->idList.data(), link->idList.size()));
    int index = 0;
    for (const ByteView bytesOfItem : split.items) {
      const auto item = idlist::readShellItem(bytesOfItem);
      char cls[8];
      // This is "0x" plus two hex digits and the NUL; unlike the idlist command, no item size is
      // printed.
      std::snprintf(cls, sizeof cls, "0x%02x", item.classType);
      std::string itemLine = "{\"record\":\"item\",\"index\":" + std::to_string(index++) + ",\"class\":\"" + cls +
                             "\",\"kind\":\"" + idlist::itemKindName(item.kind) + "\"";
      std::puts((itemLine + shellItemFields(item) + "}").c_str());
    }
  }
  return 0;
}

const Registration registration{Command{"lnk", "lnk FILE", run}};

}  // namespace
}  // namespace korvane::inspect
