#pragma once
// Builds item-ID lists item by item, as the shell writes them, for tests of the readers.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/idlist/Guid.h"

namespace korvane::testing::idlist {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
  put16(b, static_cast<std::uint16_t>(v));
  put16(b, static_cast<std::uint16_t>(v >> 16));
}
inline void put64(Bytes& b, std::uint64_t v) {
  put32(b, static_cast<std::uint32_t>(v));
  put32(b, static_cast<std::uint32_t>(v >> 32));
}
inline void putGuid(Bytes& b, const char* text) {
  const auto guid = formats::idlist::Guid::parse(text);
  b.insert(b.end(), guid->bytes.begin(), guid->bytes.end());
}
inline void putUtf16z(Bytes& b, const std::u16string& text) {
  for (const char16_t c : text) put16(b, c);
  put16(b, 0);
}
inline void putAnsiz(Bytes& b, const std::string& text) {
  b.insert(b.end(), text.begin(), text.end());
  b.push_back(0);
}

// Prefixes the item's body (from its class byte on) with its size.
inline Bytes item(const Bytes& body) {
  Bytes out;
  put16(out, static_cast<std::uint16_t>(body.size() + 2));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The serialised list: the items, then the two-byte terminator.
inline Bytes list(std::initializer_list<Bytes> items) {
  Bytes out;
  for (const auto& i : items) out.insert(out.end(), i.begin(), i.end());
  put16(out, 0);
  return out;
}

inline constexpr const char* kMyComputer = "{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
inline constexpr const char* kNetwork = "{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}";
inline constexpr const char* kUsersFiles = "{59031A47-3F72-44A7-89C5-5595FE6B30EE}";
inline constexpr const char* kControlPanel = "{21EC2020-3AEA-1069-A2DD-08002B30309D}";
inline constexpr const char* kDownloads = "{374DE290-123F-4565-9164-39C4925E467B}";

inline Bytes rootItem(const char* guid, std::uint8_t sortIndex = 0x50) {
  Bytes body{0x1F, sortIndex};
  putGuid(body, guid);
  return item(body);
}

// A drive: "C:\" padded to the 25 bytes Windows writes.
inline Bytes volumeItem(const std::string& drive, std::uint8_t classType = 0x2F) {
  Bytes body{classType};
  putAnsiz(body, drive);
  body.resize(23, 0);
  return item(body);
}

// A folder of the computer by identifier (0x2E), short form.
inline Bytes volumeFolderItem(const char* guid) {
  Bytes body{0x2E, 0x80};
  putGuid(body, guid);
  return item(body);
}

// The 0xBEEF0004 block of `version` holding `longName`, as the item at `offset` stores it.
inline Bytes fileEntryExtension(const std::u16string& longName, std::uint16_t version, std::uint16_t offset) {
  Bytes block;
  put16(block, 0);  // size, filled in below
  put16(block, version);
  put32(block, 0xBEEF0004);
  put32(block, 0x21A54D2D);  // creation, FAT
  put32(block, 0x21A54D2D);  // access, FAT
  put16(block, version >= 7 ? 0x2E : 0x14);
  if (version >= 7) {
    put16(block, 0);
    put64(block, 0x0001000000001234ULL);
    put64(block, 0);
  }
  put16(block, 0);  // no localised name
  if (version >= 9) put32(block, 0);
  if (version >= 8) put32(block, 0);
  putUtf16z(block, longName);
  put16(block, offset);
  block[0] = static_cast<std::uint8_t>(block.size());
  block[1] = static_cast<std::uint8_t>(block.size() >> 8);
  return block;
}

// A file-system entry (0x31 folder, 0x32 file) with an 8-bit primary name and, when `version`
// is not 0, the extension block of that version with the long name.
inline Bytes fileEntryItem(const std::string& shortName, const std::u16string& longName, std::uint16_t version = 9,
                           std::uint8_t classType = 0x31) {
  Bytes body{classType, 0};
  put32(body, 0);           // size
  put32(body, 0x21A54D2D);  // modified, FAT
  put16(body, (classType & 1) ? 0x10 : 0x20);
  putAnsiz(body, shortName);
  if (body.size() % 2) body.push_back(0);  // blocks start at an even offset of the item
  if (version != 0) {
    const Bytes block = fileEntryExtension(longName, version, static_cast<std::uint16_t>(body.size() + 2));
    body.insert(body.end(), block.begin(), block.end());
  }
  return item(body);
}

// A file entry whose primary name is UTF-16 (class bit 0x04), as some writers store it.
inline Bytes unicodeFileEntryItem(const std::u16string& name) {
  Bytes body{0x36, 0};
  put32(body, 0);
  put32(body, 0);
  put16(body, 0x20);
  putUtf16z(body, name);
  return item(body);
}

// A network item: 0x41 domain, 0x42 server, 0x43 (or 0xC3) share.
inline Bytes networkItem(std::uint8_t classType, const std::string& location) {
  Bytes body{classType, 0x81, 0};
  putAnsiz(body, location);
  putAnsiz(body, "Microsoft Windows Network");
  body.push_back(0);
  return item(body);
}

// A known folder inside its parent's view (class 0, signature 0x23FEBBEE), Vista and later.
inline Bytes propertyViewItem(const char* guid, std::uint8_t classType = 0x00) {
  Bytes body{classType, 0x00};
  put16(body, 0x1A);
  put32(body, 0x23FEBBEE);
  put16(body, 0);
  put16(body, 16);
  putGuid(body, guid);
  put16(body, 0);
  return item(body);
}

// A file-system entry wrapped by a delegate folder (class 0x74, "CFSF").
inline Bytes delegateItem(const std::string& shortName, const std::u16string& longName) {
  Bytes inner{0x31, 0};
  put32(inner, 0);
  put32(inner, 0x21A54D2D);
  put16(inner, 0x10);
  putAnsiz(inner, shortName);
  if (inner.size() % 2) inner.push_back(0);
  Bytes body{0x74, 0x1A};
  put16(body, static_cast<std::uint16_t>(inner.size() + 2 + 2));
  body.insert(body.end(), {'C', 'F', 'S', 'F'});
  put16(body, static_cast<std::uint16_t>(inner.size() + 2));
  body.insert(body.end(), inner.begin(), inner.end());
  put16(body, 0);
  putGuid(body, "{5E591A74-DF96-48D3-8D67-1733BCEE28BA}");
  putGuid(body, "{00000000-0000-0000-0000-000000000000}");
  const Bytes block = fileEntryExtension(longName, 8, static_cast<std::uint16_t>(body.size() + 2));
  body.insert(body.end(), block.begin(), block.end());
  return item(body);
}

// An item of a library or of search results (class 0, signature 0x10141981) whose property
// store holds the item's file-system path, property {1E3EE840-...},8, after other properties.
inline Bytes storedPathItem(const std::u16string& path, std::uint8_t classType = 0x00) {
  auto value = [](std::uint32_t id, const std::u16string& text) {
    Bytes v;
    put32(v, 0);  // size, filled in below
    put32(v, id);
    v.push_back(0);
    put16(v, 0x1F);  // VT_LPWSTR
    put16(v, 0);
    put32(v, static_cast<std::uint32_t>(text.size() + 1));
    putUtf16z(v, text);
    v[0] = static_cast<std::uint8_t>(v.size());
    v[1] = static_cast<std::uint8_t>(v.size() >> 8);
    return v;
  };
  auto storage = [](const char* format, const std::vector<Bytes>& values) {
    Bytes s;
    put32(s, 0);  // size, filled in below
    s.insert(s.end(), {'1', 'S', 'P', 'S'});
    putGuid(s, format);
    for (const auto& v : values) s.insert(s.end(), v.begin(), v.end());
    put32(s, 0);
    s[0] = static_cast<std::uint8_t>(s.size());
    s[1] = static_cast<std::uint8_t>(s.size() >> 8);
    return s;
  };
  Bytes body{classType, 0x00};
  put16(body, 0);
  put32(body, 0x10141981);
  put32(body, 0);
  const Bytes name = storage("{B725F130-47EF-101A-A5F1-02608C9EEBAC}", {value(10, u"display name")});
  // The same id in another storage must not be taken for the path.
  const Bytes other = storage("{28636AA6-953D-11D2-B5D6-00C04FD918D0}", {value(8, u"C:\\wrong")});
  const Bytes where = storage("{1E3EE840-BC2B-476C-8237-2ACD1A839B22}", {value(3, u"x"), value(8, path)});
  for (const Bytes* s : {&name, &other, &where}) body.insert(body.end(), s->begin(), s->end());
  put32(body, 0);
  return item(body);
}

// A root item wrapping a drive (class 0x1F, signature 0xF5A6B710, the drive's text at 13), as
// the navigation pane stores removable and mapped drives.
inline Bytes wrappedVolumeItem(const std::string& drive) {
  Bytes body{0x1F, 0x00};
  put16(body, 0x2F);
  put32(body, 0xF5A6B710);
  body.push_back(0);
  put16(body, 0);
  putAnsiz(body, drive);
  body.resize(56, 0);
  return item(body);
}

// An entry of an archive opened as a folder (class 0x52): from 46 on the name, the display
// name and the path inside the archive, each a 32-bit character count (with the NUL) and text.
inline Bytes archiveItem(const std::u16string& name, const std::u16string& display, const std::u16string& inner) {
  Bytes body{0x52, 0x67, 0xB1, 0xAC};
  put32(body, 3);
  body.resize(44, 0);
  for (const auto* text : {&name, &display, &inner, static_cast<const std::u16string*>(nullptr)}) {
    const std::u16string value = text ? *text : u"";
    put32(body, static_cast<std::uint32_t>(value.size() + 1));
    putUtf16z(body, value);
  }
  return item(body);
}

// An item of a class the shell keeps outside the file system (a web address, 0x61).
inline Bytes uriItem(const std::string& uri) {
  Bytes body{0x61, 0};
  put16(body, 0);
  put32(body, 0);
  putAnsiz(body, uri);
  return item(body);
}

}  // namespace korvane::testing::idlist
