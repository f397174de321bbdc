/*
 * Walks the sub-keys of the current user's two ComDlg32 lists, one sub-key per extension. For
 * each, it reports the newest path, with the sub-key's last-write time, to a DialogMruSink. Both
 * collectors share forEachSubkey. The older list is read as text; the newer one holds an item-ID
 * list that the shell turns into a path.
 */
#include "sources/DialogHistory.h"

#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "platform/Platform.h"
#include "sources/RegistryLayer.h"

namespace korvane {
namespace {

constexpr std::u16string_view kOpenSaveMru = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
constexpr std::u16string_view kOpenSavePidlMru =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSavePidlMRU";
constexpr std::uint32_t kSubkeyNameCapacity = 255;

// Calls `visit` with every sub-key of `listPath` under the current user that can be opened.
template <typename Visit>
void forEachSubkey(std::u16string_view listPath, Visit visit) {
  RegistryKeyPtr list;
  if (regOpenKey(platform::RegistryRoot::CurrentUser, listPath, platform::registry_access::read, list) != 0) return;
  std::u16string name;
  // Enumeration ends at the first index that returns non-zero, such as 259 when no items remain.
  for (std::uint32_t index = 0; regEnumSubkey(*list, index, name, kSubkeyNameCapacity) == 0; ++index) {
    RegistryKeyPtr subkey;
    if (regOpenKey(*list, name, platform::registry_access::read, subkey) != 0) continue;
    visit(*subkey);
  }
}

}  // namespace

void collectOpenSaveMru(DialogMruSink& sink) {
  forEachSubkey(kOpenSaveMru, [&](platform::RegistryKey& subkey) {
    DialogMruRecord record;
    std::u16string order;
    regReadString(subkey, u"MRUList", order, 255);
    // MRUList's first character names the newest value: "cab" reads value "c". With no list, a
    // record with an empty path is still sent.
    if (!order.empty()) regReadString(subkey, order.substr(0, 1), record.path, 260);
    record.path = bounded(record.path, kPathCapacity);
    record.time = regKeyLastWriteTime(subkey);
    sink.onDialogMru(record);
  });
}

void collectOpenSavePidlMru(DialogMruSink& sink) {
  forEachSubkey(kOpenSavePidlMru, [&](platform::RegistryKey& subkey) {
    std::uint32_t size = 0;
    // A first query with no buffer gets the size; fewer than 4 bytes cannot hold the newest index.
    if (regReadValue(subkey, u"MRUListEx", nullptr, size) != 0 || size < 4) return;
    std::vector<std::uint8_t> order(size);
    // The size is checked again because the second query rewrites it with the bytes actually read.
    if (regReadValue(subkey, u"MRUListEx", order.data(), size) != 0 || size < 4) return;
    // Little-endian: bytes 03 00 00 00 give 3, so the item is read from the value named "3".
    const std::uint32_t newest = order[0] | (order[1] << 8) | (order[2] << 16) | (static_cast<std::uint32_t>(order[3]) << 24);
    if (newest == 0xFFFFFFFFu) return;  // the end marker: an empty list
    const std::u16string valueName = fromAscii(std::to_string(newest));
    std::uint32_t itemSize = 0;
    if (regReadValue(subkey, valueName, nullptr, itemSize) != 0 || itemSize == 0) return;
    std::vector<std::uint8_t> item(itemSize + 1, 0);  // one spare zero byte, as the shell's block has
    if (regReadValue(subkey, valueName, item.data(), itemSize) != 0) return;
    std::u16string path;
    // A list the shell cannot turn into a path sends no record.
    if (!platform::current().shell->pathFromIdList(item, path)) return;
    DialogMruRecord record;
    record.path = bounded(path, kPathCapacity);
    record.time = regKeyLastWriteTime(subkey);
    sink.onDialogMru(record);
  });
}

}  // namespace korvane
