#include "testlib/writers/LnkWriter.h"

#include "base/Text.h"
#include "base/TimeConvert.h"

namespace korvane::testing {
namespace {

constexpr const char* kShellLinkClsid = "{00021401-0000-0000-C000-000000000046}";
constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;

namespace flags {
constexpr std::uint32_t hasIdList = 0x1;
constexpr std::uint32_t hasLinkInfo = 0x2;
constexpr std::uint32_t hasName = 0x4;
constexpr std::uint32_t hasRelativePath = 0x8;
constexpr std::uint32_t hasWorkingDirectory = 0x10;
constexpr std::uint32_t hasArguments = 0x20;
constexpr std::uint32_t hasIconLocation = 0x40;
constexpr std::uint32_t isUnicode = 0x80;
constexpr std::uint32_t forceNoLinkInfo = 0x100;
constexpr std::uint32_t hasEnvironmentPath = 0x200;
}  // namespace flags

std::uint16_t fatDate(std::uint32_t dateTime) { return static_cast<std::uint16_t>(dateTime >> 16); }
std::uint16_t fatTime(std::uint32_t dateTime) { return static_cast<std::uint16_t>(dateTime); }

// An 8.3 name from a long one: upper case, the first six characters and "~1" when it is
// longer than eight, characters outside ASCII as '_'.
std::string shortNameOf(std::u16string_view longName) {
  const std::size_t dot = longName.rfind(u'.');
  std::u16string base(longName.substr(0, dot));
  std::u16string extension = dot == std::u16string_view::npos ? u"" : std::u16string(longName.substr(dot + 1));
  const auto clean = [](std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
      if (c == u' ') continue;
      out += (c < 0x80) ? static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c) : '_';
    }
    return out;
  };
  std::string name = clean(base);
  if (name.size() > 8) name = name.substr(0, 6) + "~1";
  const std::string ext = clean(extension).substr(0, 3);
  return ext.empty() ? name : name + "." + ext;
}

Bytes fileEntryExtension(const LnkFileEntry& entry, std::uint16_t itemOffset) {
  const std::uint16_t version = entry.extensionVersion;
  ByteWriter block;
  block.u16(0).u16(version).u32(kFileEntryExtension);
  const std::uint32_t created = fatDateTime(entry.created);
  const std::uint32_t accessed = fatDateTime(entry.accessed);
  block.u16(fatDate(created)).u16(fatTime(created)).u16(fatDate(accessed)).u16(fatTime(accessed));
  block.u16(version >= 8 ? 0x2E : version == 7 ? 0x2A : 0x14);
  if (version >= 7) block.u16(0).u64(0).u64(0);
  block.u16(0);  // no localised name
  if (version >= 9) block.u32(0);
  if (version >= 8) block.u32(0);
  block.utf16(entry.longName, true);
  block.u16(itemOffset);
  block.put16(0, static_cast<std::uint16_t>(block.size()));
  return block.take();
}

Bytes fileEntryItem(const LnkFileEntry& entry) {
  ByteWriter item;
  item.u16(0).u8(entry.directory ? 0x31 : 0x32).u8(0).u32(entry.size);
  const std::uint32_t modified = fatDateTime(entry.modified);
  item.u16(fatDate(modified)).u16(fatTime(modified));
  const std::uint32_t attributes = entry.attributes != 0 ? entry.attributes : entry.directory ? 0x10 : 0x20;
  item.u16(static_cast<std::uint16_t>(attributes));
  const std::string shortName = entry.shortName.empty() ? shortNameOf(entry.longName) : entry.shortName;
  item.raw(shortName).u8(0).align(2);
  item.raw(fileEntryExtension(entry, static_cast<std::uint16_t>(item.size())));
  item.put16(0, static_cast<std::uint16_t>(item.size()));
  return item.take();
}

std::string ansiz(const std::string& text) { return text + std::string(1, '\0'); }

Bytes linkInfo(const LnkFile& link) {
  const bool unicode = link.local && link.local->unicode;
  const std::uint32_t headerSize = unicode ? 0x24 : 0x1C;
  ByteWriter out(headerSize);
  std::uint32_t infoFlags = 0;
  const std::string suffix = link.local ? link.local->suffix : link.network ? link.network->suffix : std::string();
  std::uint32_t unicodeBaseOffset = 0;
  if (link.local) {
    infoFlags |= 1;
    const LnkLocalTarget& local = *link.local;
    out.put32(12, static_cast<std::uint32_t>(out.size()));
    out.u32(static_cast<std::uint32_t>(0x10 + local.volumeLabel.size() + 1)).u32(local.driveType).u32(local.serial).u32(0x10);
    out.raw(ansiz(local.volumeLabel));
    out.put32(16, static_cast<std::uint32_t>(out.size()));
    out.raw(ansiz(local.basePath));
  }
  if (link.network) {
    infoFlags |= 2;
    const LnkNetworkTarget& network = *link.network;
    out.put32(20, static_cast<std::uint32_t>(out.size()));
    ByteWriter share;
    share.u32(0).u32(network.deviceName.empty() ? 0x2u : 0x3u).u32(0x14).u32(0).u32(0x00020000);  // WNNC_NET_LANMAN
    share.raw(ansiz(network.netName));
    if (!network.deviceName.empty()) {
      share.put32(12, static_cast<std::uint32_t>(share.size()));
      share.raw(ansiz(network.deviceName));
    }
    share.put32(0, static_cast<std::uint32_t>(share.size()));
    out.raw(share.bytes());
  }
  out.put32(24, static_cast<std::uint32_t>(out.size()));
  out.raw(ansiz(suffix));
  if (unicode) {
    out.align(2);
    unicodeBaseOffset = static_cast<std::uint32_t>(out.size());
    out.utf16(fromWindows1252(std::span(reinterpret_cast<const std::uint8_t*>(link.local->basePath.data()), link.local->basePath.size())), true);
    out.put32(28, unicodeBaseOffset);
    out.put32(32, static_cast<std::uint32_t>(out.size()));
    out.utf16(fromWindows1252(std::span(reinterpret_cast<const std::uint8_t*>(suffix.data()), suffix.size())), true);
  }
  out.put32(0, static_cast<std::uint32_t>(out.size()));
  out.put32(4, headerSize);
  out.put32(8, infoFlags);
  return out.take();
}

void stringData(ByteWriter& out, const std::u16string& text) {
  out.u16(static_cast<std::uint16_t>(text.size())).utf16(text);
}

}  // namespace

std::uint32_t fatDateTime(std::uint64_t fileTime) {
  if (fileTime == 0) return 0;
  const SystemTime t = fileTimeToCalendar(fileTime);
  if (t.year < 1980) return 0;
  const std::uint32_t date = static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  const std::uint32_t time = static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

Bytes idListBytes(const LnkIdList& list) {
  ByteWriter out;
  if (!list.rootGuid.empty()) {
    const GuidBytes guid = guidFromText(list.rootGuid);
    out.u16(0x14).u8(0x1F).u8(0x50).raw(guid);
  }
  if (!list.volume.empty()) {
    ByteWriter volume;
    volume.u16(0x19).u8(0x2F).raw(list.volume);
    volume.zeros(0x19 - volume.size());
    out.raw(volume.bytes());
  }
  for (const LnkFileEntry& entry : list.entries) out.raw(fileEntryItem(entry));
  out.u16(0);
  return out.take();
}

LnkIdList lnkIdListForPath(std::u16string_view path, std::uint64_t time, bool lastIsFile, std::uint32_t fileSize) {
  LnkIdList list;
  list.volume = toUtf8(path.substr(0, 2)) + "\\";
  std::size_t at = 3;
  while (at < path.size()) {
    const std::size_t slash = std::min(path.find(u'\\', at), path.size());
    LnkFileEntry entry;
    entry.longName = std::u16string(path.substr(at, slash - at));
    entry.directory = !(lastIsFile && slash == path.size());
    entry.size = entry.directory ? 0 : fileSize;
    entry.modified = entry.created = entry.accessed = time;
    list.entries.push_back(entry);
    at = slash + 1;
  }
  return list;
}

Bytes writeLnk(const LnkFile& link) {
  std::uint32_t linkFlags = flags::isUnicode;
  if (link.idList) linkFlags |= flags::hasIdList;
  if ((link.local || link.network) && !link.forceNoLinkInfo) linkFlags |= flags::hasLinkInfo;
  if (link.forceNoLinkInfo) linkFlags |= flags::forceNoLinkInfo;
  if (!link.name.empty()) linkFlags |= flags::hasName;
  if (!link.relativePath.empty()) linkFlags |= flags::hasRelativePath;
  if (!link.workingDirectory.empty()) linkFlags |= flags::hasWorkingDirectory;
  if (!link.arguments.empty()) linkFlags |= flags::hasArguments;
  if (!link.iconLocation.empty()) linkFlags |= flags::hasIconLocation;
  if (!link.environmentPath.empty()) linkFlags |= flags::hasEnvironmentPath;

  ByteWriter out;
  out.u32(0x4C).raw(guidFromText(kShellLinkClsid)).u32(linkFlags).u32(link.attributes);
  out.u64(link.creationTime).u64(link.accessTime).u64(link.writeTime);
  out.u32(link.fileSize).u32(static_cast<std::uint32_t>(link.iconIndex)).u32(link.showCommand).u16(link.hotKey);
  out.zeros(10);

  if (link.idList) {
    const Bytes list = idListBytes(*link.idList);
    out.u16(static_cast<std::uint16_t>(list.size())).raw(list);
  }
  if (linkFlags & flags::hasLinkInfo) out.raw(linkInfo(link));
  for (const std::u16string* text : {&link.name, &link.relativePath, &link.workingDirectory, &link.arguments, &link.iconLocation})
    if (!text->empty()) stringData(out, *text);

  if (!link.environmentPath.empty()) {
    // EnvironmentVariableDataBlock: the path in the ANSI code page and in UTF-16.
    ByteWriter block;
    block.u32(0x314).u32(0xA0000001);
    const std::string ansi = toWindows1252(link.environmentPath).substr(0, 259);
    block.raw(ansi).zeros(260 - ansi.size());
    const std::u16string wide = link.environmentPath.substr(0, 259);
    block.utf16(wide).zeros(520 - 2 * wide.size());
    out.raw(block.bytes());
  }
  out.u32(0);  // terminal block
  return out.take();
}

}  // namespace korvane::testing
