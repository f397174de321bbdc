/*
 * Builds the bytes of shell item-ID lists for tests. Each function assembles one item's body with
 * ByteWriter; item() prefixes a body with its 16-bit size, and list() concatenates items and
 * appends the zero terminator. File-system entries share fileEntryExtension, which writes the
 * 0xBEEF0004 block with fields that depend on its version, and fixedEntry fills the fields tests
 * do not choose with constant values. fileEntryItem writes its own size field instead of calling
 * item(), because the extension block must know its offset inside the item.
 */
#include "testlib/writers/IdListWriter.h"

#include <vector>

namespace korvane::testing::idlist {
namespace {

constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;
// 2018-09-13 04:13:10, the time of the entries whose times a test does not choose.
constexpr std::uint32_t kFixedTime = 0x4D2D21A5;
constexpr std::uint64_t kFixedFileReference = 0x0001000000001234ULL;

// Writes the high half (the date) first, then the low half (the time).
ByteWriter& fatTime(ByteWriter& out, std::uint32_t dateTime) {
  return out.u16(static_cast<std::uint16_t>(dateTime >> 16)).u16(static_cast<std::uint16_t>(dateTime));
}

ByteWriter& ansiz(ByteWriter& out, std::string_view text) { return out.raw(text).u8(0); }

// The 0xBEEF0004 block holding the long name, as the item at `itemOffset` stores it.
Bytes fileEntryExtension(const FileEntry& entry, std::uint16_t itemOffset) {
  const std::uint16_t version = entry.extensionVersion;
  ByteWriter block;
  // The leading size is a placeholder, patched once the block is complete.
  block.u16(0).u16(version).u32(kFileEntryExtension);
  fatTime(block, entry.created);
  fatTime(block, entry.accessed);
  block.u16(version >= 8 ? 0x2E : version == 7 ? 0x2A : 0x14);
  if (version >= 7) block.u16(0).u64(entry.fileReference).u64(0);
  block.u16(0);  // no localised name
  if (version >= 9) block.u32(0);
  if (version >= 8) block.u32(0);
  block.utf16(entry.longName, true);
  // The block ends with the offset inside the item where the block starts.
  block.u16(itemOffset);
  block.put16(0, static_cast<std::uint16_t>(block.size()));
  return block.take();
}

FileEntry fixedEntry(const std::string& shortName, const std::u16string& longName, std::uint16_t version,
                     std::uint8_t classType) {
  FileEntry entry;
  entry.classType = classType;
  entry.shortName = shortName;
  entry.longName = longName;
  // Bit 0 of the class picks the attribute: 0x31 gives 0x10 and 0x32 gives 0x20.
  entry.attributes = (classType & 1) ? 0x10 : 0x20;
  entry.modified = entry.created = entry.accessed = kFixedTime;
  entry.extensionVersion = version;
  entry.fileReference = kFixedFileReference;
  return entry;
}

}  // namespace

Bytes item(const Bytes& body) {
  ByteWriter out;
  // The size counts its own two bytes: a 20-byte body gives 22.
  out.u16(static_cast<std::uint16_t>(body.size() + 2)).raw(body);
  return out.take();
}

Bytes list(std::initializer_list<Bytes> items) {
  ByteWriter out;
  for (const Bytes& i : items) out.raw(i);
  out.u16(0);
  return out.take();
}

Bytes rootItem(std::string_view guid, std::uint8_t sortIndex) {
  ByteWriter body;
  body.u8(0x1F).u8(sortIndex).raw(guidFromText(guid));
  return item(body.bytes());
}

Bytes volumeItem(const std::string& drive, std::uint8_t classType) {
  ByteWriter body;
  ansiz(body.u8(classType), drive);
  // Pads the body to 23 bytes, which with the size field gives 25.
  body.bytes().resize(23, 0);
  return item(body.bytes());
}

Bytes volumeFolderItem(std::string_view guid) {
  ByteWriter body;
  body.u8(0x2E).u8(0x80).raw(guidFromText(guid));
  return item(body.bytes());
}

Bytes fileEntryItem(const FileEntry& entry) {
  ByteWriter out;
  // The size at 0 is a placeholder, patched after the optional block.
  out.u16(0).u8(entry.classType).u8(0).u32(entry.size);
  fatTime(out, entry.modified).u16(entry.attributes);
  ansiz(out, entry.shortName).align(2);  // blocks start at an even offset of the item
  // out.size() is already a position inside the whole item, because the size field was written
  // first.
  if (entry.extensionVersion != 0) out.raw(fileEntryExtension(entry, static_cast<std::uint16_t>(out.size())));
  out.put16(0, static_cast<std::uint16_t>(out.size()));
  return out.take();
}

Bytes fileEntryItem(const std::string& shortName, const std::u16string& longName, std::uint16_t version,
                    std::uint8_t classType) {
  return fileEntryItem(fixedEntry(shortName, longName, version, classType));
}

Bytes unicodeFileEntryItem(const std::u16string& name) {
  ByteWriter body;
  body.u8(0x36).u8(0).u32(0).u32(0).u16(0x20).utf16(name, true);
  return item(body.bytes());
}

Bytes networkItem(std::uint8_t classType, const std::string& location) {
  ByteWriter body;
  body.u8(classType).u8(0x81).u8(0);
  ansiz(body, location);
  ansiz(body, "Microsoft Windows Network").u8(0);
  return item(body.bytes());
}

Bytes propertyViewItem(std::string_view guid, std::uint8_t classType) {
  ByteWriter body;
  body.u8(classType).u8(0x00).u16(0x1A).u32(0x23FEBBEE).u16(0).u16(16).raw(guidFromText(guid)).u16(0);
  return item(body.bytes());
}

Bytes delegateItem(const std::string& shortName, const std::u16string& longName) {
  const FileEntry entry = fixedEntry(shortName, longName, 8, 0x31);
  ByteWriter inner;
  inner.u8(0x31).u8(0).u32(0);
  fatTime(inner, entry.modified).u16(0x10);
  ansiz(inner, shortName).align(2);
  ByteWriter body;
  body.u8(0x74).u8(0x1A).u16(static_cast<std::uint16_t>(inner.size() + 2 + 2)).raw("CFSF");
  body.u16(static_cast<std::uint16_t>(inner.size() + 2)).raw(inner.bytes()).u16(0);
  body.raw(guidFromText("{5E591A74-DF96-48D3-8D67-1733BCEE28BA}"));
  body.raw(guidFromText("{00000000-0000-0000-0000-000000000000}"));
  // Adds 2 for the size field that item() prepends, so the block records its position in the final
  // item.
  body.raw(fileEntryExtension(entry, static_cast<std::uint16_t>(body.size() + 2)));
  return item(body.bytes());
}

Bytes storedPathItem(const std::u16string& path, std::uint8_t classType) {
  // Each property value starts with its own size, patched at the end; the character count includes
  // the NUL.
  const auto value = [](std::uint32_t id, const std::u16string& text) {
    ByteWriter v;
    v.u32(0).u32(id).u8(0).u16(0x1F).u16(0);  // VT_LPWSTR
    v.u32(static_cast<std::uint32_t>(text.size() + 1)).utf16(text, true);
    v.put16(0, static_cast<std::uint16_t>(v.size()));
    return v.take();
  };
  // A storage starts with its size, patched once its values are written, and its values end with a
  // zero u32.
  const auto storage = [](std::string_view format, const std::vector<Bytes>& values) {
    ByteWriter s;
    s.u32(0).raw("1SPS").raw(guidFromText(format));
    for (const Bytes& v : values) s.raw(v);
    s.u32(0);
    s.put16(0, static_cast<std::uint16_t>(s.size()));
    return s.take();
  };
  ByteWriter body;
  body.u8(classType).u8(0x00).u16(0).u32(0x10141981).u32(0);
  body.raw(storage("{B725F130-47EF-101A-A5F1-02608C9EEBAC}", {value(10, u"display name")}));
  // The same id in another storage must not be taken for the path.
  body.raw(storage("{28636AA6-953D-11D2-B5D6-00C04FD918D0}", {value(8, u"C:\\wrong")}));
  body.raw(storage("{1E3EE840-BC2B-476C-8237-2ACD1A839B22}", {value(3, u"x"), value(8, path)}));
  // A zero u32 ends the sequence of storages.
  body.u32(0);
  return item(body.bytes());
}

Bytes wrappedVolumeItem(const std::string& drive) {
  ByteWriter body;
  body.u8(0x1F).u8(0x00).u16(0x2F).u32(0xF5A6B710).u8(0).u16(0);
  ansiz(body, drive);
  // Pads the body to 56 bytes, so the item is 58.
  body.bytes().resize(56, 0);
  return item(body.bytes());
}

Bytes archiveItem(const std::u16string& name, const std::u16string& display, const std::u16string& inner) {
  ByteWriter body;
  body.u8(0x52).u8(0x67).u8(0xB1).u8(0xAC).u32(3);
  // The 44-byte header plus the 2-byte size field puts the first string at offset 46.
  body.bytes().resize(44, 0);
  // The trailing empty string adds a count of 1 and a lone NUL.
  for (const std::u16string& text : {name, display, inner, std::u16string()})
    body.u32(static_cast<std::uint32_t>(text.size() + 1)).utf16(text, true);
  return item(body.bytes());
}

Bytes uriItem(const std::string& uri) {
  ByteWriter body;
  body.u8(0x61).u8(0).u16(0).u32(0);
  ansiz(body, uri);
  return item(body.bytes());
}

}  // namespace korvane::testing::idlist
