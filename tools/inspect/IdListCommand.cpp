// korvane-inspect idlist FILE: one line per item of a raw item-ID list (as the registry stores
// one), then the path SHGetPathFromIDListW would answer (shell folders of the user left unknown).

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Inspect.h"
#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"
#include "support/Text.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

std::string quoted(const std::u16string& text16) {
  const std::string text = toUtf8(text16);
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

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect idlist FILE\n", stderr);
    return 1;
  }
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "korvane-inspect idlist: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ByteView list(bytes.data(), bytes.size());
  const auto split = idlist::splitItems(list);
  if (!split.complete) {
    std::fprintf(stderr, "korvane-inspect idlist: %s: not an item-ID list (an item runs past the data)\n",
                 args[0].c_str());
    return 1;
  }

  int index = 0;
  for (const ByteView bytesOfItem : split.items) {
    const auto item = idlist::readShellItem(bytesOfItem);
    char head[96];
    std::snprintf(head, sizeof head, "{\"record\":\"item\",\"index\":%d,\"size\":%zu,\"class\":\"0x%02x\",\"kind\":\"%s\"",
                  index++, bytesOfItem.size(), item.classType, idlist::itemKindName(item.kind));
    std::string line = head;
    if (item.folder) line += ",\"folder\":" + quoted(item.folder->text16());
    if (!item.volume.empty()) line += ",\"volume\":" + quoted(item.volume);
    if (!item.shortName.empty()) line += ",\"short_name\":" + quoted(item.shortName);
    if (!item.longName.empty()) line += ",\"long_name\":" + quoted(item.longName);
    if (!item.location.empty()) line += ",\"location\":" + quoted(item.location);
    if (!item.storedPath.empty()) line += ",\"stored_path\":" + quoted(item.storedPath);
    if (!item.archiveName.empty()) line += ",\"archive_name\":" + quoted(item.archiveName);
    std::puts((line + "}").c_str());
  }
  const auto path = idlist::pathFromIdList(list);
  std::printf("{\"record\":\"list\",\"items\":%zu,\"path\":%s}\n", split.items.size(),
              path ? quoted(*path).c_str() : "null");
  return 0;
}

const Registration registration{Command{"idlist", "idlist FILE", run}};

}  // namespace
}  // namespace korvane::inspect
