/*
 * Builds shell link bytes from an LnkFile. writeLnk derives the link flags from which parts are
 * set and writes the fixed header. It then writes the item-ID list (built by idListBytes from
 * LnkFileEntry items, or given raw), the link information from linkInfoBytes, the counted strings,
 * an optional environment-variable block and the terminal block. Offsets inside the link
 * information are patched with put32 once the data they point to has been appended, so the layout
 * follows the order of appending.
 */
#include "testlib/writers/LnkWriter.h"

#include "base/Text.h"
#include "base/TimeConvert.h"

namespace korvane::testing {
namespace {

constexpr const char* kShellLinkClsid = "{00021401-0000-0000-C000-000000000046}";

namespace flags {
// Bits of the header's link flags; writeLnk sets each only when its part is present, on top of
// extraFlags.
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

// An 8.3 name from a long one: upper case, the first six characters and "~1" when it is
// longer than eight, characters outside ASCII as '_'.
std::string shortNameOf(std::u16string_view longName) {
  // The extension is what follows the last dot; with no dot the whole name is the base and no
  // extension is written. "Program Files" loses its space, becomes "PROGRAMFILES" and, at twelve
  // characters, "PROGRA~1"; "report.docx" becomes "REPORT.DOC".
  const std::size_t dot = longName.rfind(u'.');
  std::u16string base(longName.substr(0, dot));
  std::u16string extension = dot == std::u16string_view::npos ? u"" : std::u16string(longName.substr(dot + 1));
  const auto clean = [](std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
      if (c == u' ') continue;
      // Only a to z are upper-cased, by subtracting 32; other ASCII passes unchanged and each code
      // unit from 0x80 up becomes one '_'.
      out += (c < 0x80) ? static_cast<char>(c >= u'a' && c <= u'z' ? c - 32 : c) : '_';
    }
    return out;
  };
  std::string name = clean(base);
  if (name.size() > 8) name = name.substr(0, 6) + "~1";
  const std::string ext = clean(extension).substr(0, 3);
  return ext.empty() ? name : name + "." + ext;
}

Bytes fileEntryItem(const LnkFileEntry& entry) {
  idlist::FileEntry item;
  // 0x31 marks a folder item and 0x32 a file item.
  item.classType = entry.directory ? 0x31 : 0x32;
  item.shortName = entry.shortName.empty() ? shortNameOf(entry.longName) : entry.shortName;
  item.longName = entry.longName;
  item.size = entry.size;
  // A zero attribute set falls back to 0x10 (directory) for folders and 0x20 (archive) for files;
  // the result is cut to the 16 bits the item stores.
  const std::uint32_t attributes = entry.attributes != 0 ? entry.attributes : entry.directory ? 0x10 : 0x20;
  item.attributes = static_cast<std::uint16_t>(attributes);
  item.modified = fatDateTime(entry.modified);
  item.created = fatDateTime(entry.created);
  item.accessed = fatDateTime(entry.accessed);
  item.extensionVersion = entry.extensionVersion;
  return idlist::fileEntryItem(item);
}

std::string ansiz(const std::string& text) { return text + std::string(1, '\0'); }

// The count is the number of characters, written before the UTF-16 or Windows-1252 text.
void stringData(ByteWriter& out, const std::u16string& text, bool unicode) {
  out.u16(static_cast<std::uint16_t>(text.size()));
  if (unicode) out.utf16(text);
  else out.raw(toWindows1252(text));
}

}  // namespace

Bytes linkInfoBytes(const LnkFile& link) {
  // The Unicode form needs a local target; a network-only link always gets the 0x1C-byte header
  // without the two Unicode offsets at 28 and 32.
  const bool unicode = link.local && link.local->unicode;
  const std::uint32_t headerSize = unicode ? 0x24 : 0x1C;
  ByteWriter out(headerSize);
  std::uint32_t infoFlags = 0;
  const std::string suffix = link.local ? link.local->suffix : link.network ? link.network->suffix : std::string();
  std::uint32_t unicodeBaseOffset = 0;
  if (link.local) {
    infoFlags |= 1;
    const LnkLocalTarget& local = *link.local;
    // Parts are appended after the header, so each put32 of out.size() records where the next part
    // starts, counted from the start of the link information.
    out.put32(12, static_cast<std::uint32_t>(out.size()));
    // VolumeID: its size (16 fixed bytes plus the label and its NUL), drive type, serial, then the
    // label offset 0x10, just past these four fields.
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
    // Network link header: size (patched at 0 below), flags (2 for a valid net type, 3 adding a
    // valid device), net name offset 0x14 just past this 20-byte header, device name offset
    // (patched at 12 when a device is named) and the provider type.
    share.u32(0).u32(network.deviceName.empty() ? 0x2u : 0x3u).u32(0x14).u32(0).u32(0x00020000);  // WNNC_NET_LANMAN
    share.raw(ansiz(network.netName));
    if (!network.deviceName.empty()) {
      share.put32(12, static_cast<std::uint32_t>(share.size()));
      share.raw(ansiz(network.deviceName));
    }
    share.put32(0, static_cast<std::uint32_t>(share.size()));
    out.raw(share.bytes());
  }
  // The suffix offset and string are always written; with neither target the suffix is empty, a
  // single NUL.
  out.put32(24, static_cast<std::uint32_t>(out.size()));
  out.raw(ansiz(suffix));
  if (unicode) {
    out.align(2);
    unicodeBaseOffset = static_cast<std::uint32_t>(out.size());
    const std::string& base = link.local->basePath;
    const std::u16string& unicodeBase = link.local->unicodeBasePath;
    // An empty unicodeBasePath means the ANSI base path is widened from Windows-1252.
    out.utf16(unicodeBase.empty() ? fromWindows1252(std::span(reinterpret_cast<const std::uint8_t*>(base.data()), base.size())) : unicodeBase, true);
    out.put32(28, unicodeBaseOffset);
    out.put32(32, static_cast<std::uint32_t>(out.size()));
    out.utf16(fromWindows1252(std::span(reinterpret_cast<const std::uint8_t*>(suffix.data()), suffix.size())), true);
  }
  // Total size, header size and flags go in last, after everything has been appended.
  out.put32(0, static_cast<std::uint32_t>(out.size()));
  out.put32(4, headerSize);
  out.put32(8, infoFlags);
  return out.take();
}

std::uint32_t fatDateTime(std::uint64_t fileTime) {
  // A zero FILETIME and any time before 1980, which the FAT form cannot hold, both yield 0.
  if (fileTime == 0) return 0;
  const SystemTime t = fileTimeToCalendar(fileTime);
  if (t.year < 1980) return 0;
  // Date word: years since 1980 in bits 9–15, month in 5–8, day in 0–4. Time word: hour in 11–15,
  // minute in 5–10, halved seconds in 0–4, so 10:30:21 gives 10<<11 | 30<<5 | 10 = 21450, odd
  // seconds rounding down.
  const std::uint32_t date = static_cast<std::uint32_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
  const std::uint32_t time = static_cast<std::uint32_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
  return date << 16 | time;
}

Bytes idListBytes(const LnkIdList& list) {
  ByteWriter out;
  // An empty rootGuid or volume leaves that item out; the two-byte zero after the entries ends the
  // list.
  if (!list.rootGuid.empty()) out.raw(idlist::rootItem(list.rootGuid));
  if (!list.volume.empty()) out.raw(idlist::volumeItem(list.volume));
  for (const LnkFileEntry& entry : list.entries) out.raw(fileEntryItem(entry));
  out.u16(0);
  return out.take();
}

LnkIdList lnkIdListForPath(std::u16string_view path, std::uint64_t time, bool lastIsFile, std::uint32_t fileSize) {
  LnkIdList list;
  // The first two characters plus a backslash form the volume item; elements are read from index
  // 3, past "C:\".
  list.volume = toUtf8(path.substr(0, 2)) + "\\";
  std::size_t at = 3;
  while (at < path.size()) {
    // "C:\Users\a.txt" yields "Users" as a folder and "a.txt" as the file of size fileSize; a
    // trailing backslash adds no empty element, and "C:\" alone gives no entries.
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
  std::uint32_t linkFlags = link.extraFlags;
  if (link.unicode) linkFlags |= flags::isUnicode;
  if (link.idList || link.rawIdList) linkFlags |= flags::hasIdList;
  // forceNoLinkInfo suppresses the link information even when targets are set, and sets its own
  // flag instead.
  if ((link.local || link.network || link.rawLinkInfo) && !link.forceNoLinkInfo) linkFlags |= flags::hasLinkInfo;
  if (link.forceNoLinkInfo) linkFlags |= flags::forceNoLinkInfo;
  if (!link.name.empty()) linkFlags |= flags::hasName;
  if (!link.relativePath.empty()) linkFlags |= flags::hasRelativePath;
  if (!link.workingDirectory.empty()) linkFlags |= flags::hasWorkingDirectory;
  if (!link.arguments.empty()) linkFlags |= flags::hasArguments;
  if (!link.iconLocation.empty()) linkFlags |= flags::hasIconLocation;
  if (!link.environmentPath.empty()) linkFlags |= flags::hasEnvironmentPath;

  ByteWriter out;
  // The header is 0x4C = 76 bytes: size, class identifier (16), flags, attributes, three FILETIMEs
  // (24), file size, icon index, show command, hot key (2) and 10 reserved zero bytes.
  out.u32(0x4C).raw(guidFromText(kShellLinkClsid)).u32(linkFlags).u32(link.attributes);
  out.u64(link.creationTime).u64(link.accessTime).u64(link.writeTime);
  out.u32(link.fileSize).u32(static_cast<std::uint32_t>(link.iconIndex)).u32(link.showCommand).u16(link.hotKey);
  out.zeros(10);

  if (linkFlags & flags::hasIdList) {
    // rawIdList takes precedence over idList; the list is preceded by its 16-bit byte size.
    const Bytes list = link.rawIdList ? *link.rawIdList : idListBytes(*link.idList);
    out.u16(static_cast<std::uint16_t>(list.size())).raw(list);
  }
  if (linkFlags & flags::hasLinkInfo) out.raw(link.rawLinkInfo ? *link.rawLinkInfo : linkInfoBytes(link));
  // The strings follow in this fixed order, each only when non-empty, matching the flags set
  // above.
  for (const std::u16string* text : {&link.name, &link.relativePath, &link.workingDirectory, &link.arguments, &link.iconLocation})
    if (!text->empty()) stringData(out, *text, link.unicode);

  if (!link.environmentPath.empty()) {
    // EnvironmentVariableDataBlock: the path in the ANSI code page and in UTF-16.
    ByteWriter block;
    // Block size 0x314 = 788: size and signature (8), a 260-byte ANSI field and a 520-byte UTF-16
    // field.
    block.u32(0x314).u32(0xA0000001);
    // Each copy is cut to 259 characters and zero-padded, so its field always ends with at least
    // one NUL.
    const std::string ansi = toWindows1252(link.environmentPath).substr(0, 259);
    block.raw(ansi).zeros(260 - ansi.size());
    const std::u16string wide = link.environmentPath.substr(0, 259);
    block.utf16(wide).zeros(520 - 2 * wide.size());
    out.raw(block.bytes());
  }
  // A zero block size ends the extra data.
  out.u32(0);  // terminal block
  return out.take();
}

}  // namespace korvane::testing
