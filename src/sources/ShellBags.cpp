#include "sources/ShellBags.h"

#include <cstdio>
#include <vector>

#include "platform/Platform.h"
#include "sources/RegistryLayer.h"
#include "support/StringOps.h"
#include "support/Text.h"

namespace korvane {
namespace {

constexpr std::u16string_view kRoots[] = {
    u"Software\\Microsoft\\Windows\\ShellNoRoam",
    u"Software\\Microsoft\\Windows\\Shell",
    u"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell",
};
constexpr std::uint32_t kValueDataCapacity = 32768;
constexpr std::size_t kValueNameCapacity = 255;

bool isDecimalName(std::u16string_view name) {
  if (name.empty()) return false;
  for (char16_t c : name)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Bytes beyond the value's data count as zero.
std::uint8_t byteAt(std::span<const std::uint8_t> item, std::size_t offset) {
  return offset < item.size() ? item[offset] : 0;
}

class ShellBagWalker {
 public:
  ShellBagWalker(ShellBagSink& sink, platform::RegistryKey& bags, const SystemVersion& version)
      : sink_(sink), bags_(bags), version_(version) {}

  void walk(platform::RegistryKey& node, const std::u16string& path) {
    if (!path.empty()) {
      std::uint32_t slot = 0;
      regReadDword(node, u"NodeSlot", slot);
      report(node, slot, path);
    }
    std::u16string name;
    for (std::uint32_t index = 0; node.enumValue(index, name) == 0; ++index) {
      if (name.size() > kValueNameCapacity) break;
      if (!isDecimalName(name)) continue;
      std::uint32_t size = kValueDataCapacity;
      std::vector<std::uint8_t> data(kValueDataCapacity);
      if (regReadValue(node, name, data.data(), size) != 0) break;
      data.resize(size);
      const std::u16string itemPath = shellItemPath(data, path, version_);
      RegistryKeyPtr child;
      if (regOpenKey(node, name, platform::registry_access::read, child) == 0) walk(*child, itemPath);
    }
  }

 private:
  void report(platform::RegistryKey& node, std::uint32_t slot, const std::u16string& path) {
    RegistryKeyPtr view;
    const std::string number = std::to_string(static_cast<std::int32_t>(slot));
    const std::u16string slotText = fromAscii(number);
    if (regOpenKey(bags_, slotText + u"\\shell\\{5C4F28B5-F869-4E84-8E60-F11DB97C5CC7}", platform::registry_access::read,
                   view) != 0 &&
        regOpenKey(bags_, slotText + u"\\shell", platform::registry_access::read, view) != 0)
      return;
    ShellBagRecord record;
    record.folderPath = bounded(path, kPathCapacity);
    record.nodeTime = regKeyLastWriteTime(node);
    regReadDword(*view, u"Mode", record.viewMode);
    sink_.onShellBag(record);
  }

  ShellBagSink& sink_;
  platform::RegistryKey& bags_;
  const SystemVersion& version_;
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

std::u16string shellItemPath(std::span<const std::uint8_t> item, const std::u16string& parent,
                             const SystemVersion& version) {
  const std::uint8_t type = byteAt(item, 2);
  switch (type) {
    case 0x74: {
      std::u16string path;
      specialFolderPath(byteAt(item, 4), path);
      return path;
    }
    case 0x2F:
      if (byteAt(item, 4) == ':' && byteAt(item, 5) == '\\')
        return {static_cast<char16_t>(byteAt(item, 3)), u':', u'\\'};
      return {};
    case 0x42:
    case 0xC3: {
      if (byteAt(item, 5) != '\\') return {};
      std::vector<std::uint8_t> text;
      for (std::size_t i = 5; i < item.size() && item[i] != 0; ++i) text.push_back(item[i]);
      std::u16string location = platform::current().system->ansiToWide(text);
      return location.size() > 250 ? std::u16string() : location;
    }
    case 0x31: {
      std::size_t n = 0;
      while (byteAt(item, 14 + n) != 0 && 14 + n < item.size()) ++n;
      if (n == 0) return {};
      std::size_t q = (version.major <= 5 ? 36 : 54) + n;
      if (q % 2 == 1) --q;
      if (version.major > 5) {
        const bool win81OrLater = version.major > 6 || (version.major == 6 && version.minor >= 3);
        if (win81OrLater && (byteAt(item, n + 24) != 0 || byteAt(item, n + 25) != 0)) q += 8;
        for (int i = 0; i < 10; ++i)
          if (byteAt(item, q) == 0 && byteAt(item, q + 1) == 0) q += 2;
      }
      std::u16string longName;
      for (std::size_t at = q; at + 1 < item.size(); at += 2) {
        const char16_t c = static_cast<char16_t>(item[at] | (item[at + 1] << 8));
        if (c == 0) break;
        longName += c;
      }
      std::u16string path = parent;
      if (longName.size() < 250) {
        appendBackslash(path);
        appendBounded(path, longName, kPathCapacity);
      }
      return path;
    }
    default:
      return {};
  }
}

void collectShellBags(ShellBagSink& sink) {
  const SystemVersion version = systemVersion();
  for (const auto root : kRoots) {
    RegistryKeyPtr rootKey, bagMru, bags;
    if (regOpenKey(platform::RegistryRoot::CurrentUser, root, platform::registry_access::read, rootKey) != 0) continue;
    if (regOpenKey(*rootKey, u"BagMRU", platform::registry_access::read, bagMru) != 0) continue;
    if (regOpenKey(*rootKey, u"Bags", platform::registry_access::read, bags) != 0) continue;
    ShellBagWalker walker(sink, *bags, version);
    walker.walk(*bagMru, {});
  }
}

}  // namespace korvane
