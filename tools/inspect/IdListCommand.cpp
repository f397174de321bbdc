// korvane-inspect idlist FILE: one line per item of a raw item-ID list (as the registry stores
// one), then the path SHGetPathFromIDListW would answer (shell folders of the user left unknown).

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect idlist FILE\n", stderr);
    return 1;
  }
  const auto file = readFile(args[0]);
  if (!file) {
    std::fprintf(stderr, "korvane-inspect idlist: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t>& bytes = *file;
  const ByteView list(bytes.data(), bytes.size());
  // If an item runs past the data, nothing at all is printed to stdout.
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
    // The index counts from 0, size is the item's length in bytes, and class is two hex digits
    // (class type 0x1f gives "0x1f").
    std::snprintf(head, sizeof head, "{\"record\":\"item\",\"index\":%d,\"size\":%zu,\"class\":\"0x%02x\",\"kind\":\"%s\"",
                  index++, bytesOfItem.size(), item.classType, idlist::itemKindName(item.kind));
    // head leaves the object open; shellItemFields appends its comma-led fields, and the closing
    // brace ends the line.
    std::puts((head + shellItemFields(item) + "}").c_str());
  }
  // The path is computed from the whole list, not from the split items. When pathFromIdList gives
  // nothing, the record carries an unquoted null.
  const auto path = idlist::pathFromIdList(list);
  std::printf("{\"record\":\"list\",\"items\":%zu,\"path\":%s}\n", split.items.size(),
              path ? jsonQuoted(*path).c_str() : "null");
  return 0;
}

const Registration registration{Command{"idlist", "idlist FILE", run}};

}  // namespace
}  // namespace korvane::inspect
