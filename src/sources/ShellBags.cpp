#include "sources/ShellBags.h"

#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "formats/idlist/PathFromIdList.h"
#include "platform/Platform.h"
#include "platform/ShellFolderLookup.h"
#include "sources/RegistryLayer.h"

namespace korvane {
namespace {

using formats::ByteView;
using formats::idlist::PathWalk;

constexpr std::u16string_view kRoots[] = {
    u"Software\\Microsoft\\Windows\\ShellNoRoam",
    u"Software\\Microsoft\\Windows\\Shell",
    u"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell",
};
constexpr std::uint32_t kValueDataCapacity = 32768;
constexpr std::size_t kValueNameCapacity = 255;
constexpr std::uint32_t kSubkeyNameCapacity = 255;
// The view settings of the generic folder type; looked at first.
constexpr std::u16string_view kGenericFolderType = u"{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}";

bool isDecimalName(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The shell item a node value holds: its bytes up to the item's own size, when that is sane.
ByteView shellItemOf(const std::vector<std::uint8_t>& data) {
  const ByteView view(data.data(), data.size());
  const auto size = view.u16(0);
  if (size && *size >= 3 && *size <= data.size()) return *view.sub(0, *size);
  return view;
}

std::uint32_t modeOf(platform::RegistryKey& key) {
  std::uint32_t mode = 0;
  regReadDword(key, u"Mode", mode);
  return mode;
}

// The view mode stored for a slot: Explorer keeps one view per folder type under
// "Bags\<slot>\Shell" (the generic type {5C4F28B5-...}, the key itself on XP and Vista, and
// one sub-key per other type such as Documents {7D49D726-...}). The first non-zero "Mode" in
// that order is the folder's view: the generic type, then the key itself, then the other
// types in the registry's order. Nothing when the slot has no "Shell" key.
std::optional<std::uint32_t> storedViewMode(platform::RegistryKey& bags, std::uint32_t slot) {
  RegistryKeyPtr shell;
  const std::u16string slotText = fromAscii(std::to_string(static_cast<std::int32_t>(slot)));
  if (regOpenKey(bags, slotText + u"\\Shell", platform::registry_access::read, shell) != 0) return std::nullopt;
  RegistryKeyPtr generic;
  if (regOpenKey(*shell, kGenericFolderType, platform::registry_access::read, generic) == 0) {
    if (const auto mode = modeOf(*generic)) return mode;
  }
  if (const auto mode = modeOf(*shell)) return mode;
  std::u16string name;
  for (std::uint32_t index = 0; regEnumSubkey(*shell, index, name, kSubkeyNameCapacity) == 0; ++index) {
    if (equalsNoCase(name, kGenericFolderType)) continue;
    RegistryKeyPtr type;
    if (regOpenKey(*shell, name, platform::registry_access::read, type) != 0) continue;
    if (const auto mode = modeOf(*type)) return mode;
  }
  return 0u;
}

class ShellBagWalker {
 public:
  ShellBagWalker(ShellBagSink& sink, platform::RegistryKey& bags) : sink_(sink), bags_(bags) {}

  // `walk` holds the items from the tree's root down to `node`; the root itself (the desktop) is
  // not reported.
  void walk(platform::RegistryKey& node, const PathWalk& walk, bool isRoot) {
    if (!isRoot) {
      if (const auto path = walk.path(); path && !path->empty()) {
        std::uint32_t slot = 0;
        regReadDword(node, u"NodeSlot", slot);
        report(node, slot, *path);
      }
    }
    std::u16string name;
    for (std::uint32_t index = 0; node.enumValue(index, name) == 0; ++index) {
      if (name.size() > kValueNameCapacity) break;
      if (!isDecimalName(name)) continue;
      std::uint32_t size = kValueDataCapacity;
      std::vector<std::uint8_t> data(kValueDataCapacity);
      if (regReadValue(node, name, data.data(), size) != 0) break;
      data.resize(size);
      RegistryKeyPtr child;
      if (regOpenKey(node, name, platform::registry_access::read, child) == 0)
        this->walk(*child, walk.below(shellItemOf(data)), false);
    }
  }

 private:
  void report(platform::RegistryKey& node, std::uint32_t slot, const std::u16string& path) {
    const auto mode = storedViewMode(bags_, slot);
    if (!mode) return;
    ShellBagRecord record;
    record.folderPath = bounded(path, kPathCapacity);
    record.nodeTime = regKeyLastWriteTime(node);
    record.viewMode = *mode;
    sink_.onShellBag(record);
  }

  ShellBagSink& sink_;
  platform::RegistryKey& bags_;
};

}  // namespace

SystemVersion systemVersion() { return platform::current().system->osVersion(); }

bool specialFolderPath(int csidl, std::u16string& path) {
  path.clear();
  const SystemVersion version = systemVersion();
  const bool common = csidl == 22 || csidl == 23 || csidl == 25;
  if (!(version.platformId == 1 && common)) {
    return platform::current().shell->specialFolderPath(csidl, path) && !path.empty();
  }
  static constexpr struct {
    int csidl;
    std::u16string_view value;
  } kShellFolders[] = {{2, u"Programs"},         {6, u"Favorites"},       {7, u"Startup"},
                       {11, u"Start Menu"},      {16, u"Desktop"},        {22, u"Common Start Menu"},
                       {23, u"Common Programs"}, {24, u"Common Startup"}, {25, u"Common Desktop"},
                       {26, u"AppData"}};
  for (const auto& entry : kShellFolders) {
    if (entry.csidl != csidl) continue;
    const auto root = common ? platform::RegistryRoot::LocalMachine : platform::RegistryRoot::CurrentUser;
    regReadStringAt(root, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", entry.value, path);
    return !path.empty();
  }
  return false;
}

void collectShellBags(ShellBagSink& sink) {
  // Folders inside archives are listed too: Explorer stores views of them like any folder.
  const formats::idlist::FolderLookup folders = platform::shellFolderLookup(*platform::current().shell);
  const PathWalk desktop(folders, formats::idlist::ArchiveContents::Joined);
  for (const auto root : kRoots) {
    RegistryKeyPtr rootKey, bagMru, bags;
    if (regOpenKey(platform::RegistryRoot::CurrentUser, root, platform::registry_access::read, rootKey) != 0) continue;
    if (regOpenKey(*rootKey, u"BagMRU", platform::registry_access::read, bagMru) != 0) continue;
    if (regOpenKey(*rootKey, u"Bags", platform::registry_access::read, bags) != 0) continue;
    ShellBagWalker walker(sink, *bags);
    walker.walk(*bagMru, desktop, true);
  }
}

}  // namespace korvane
