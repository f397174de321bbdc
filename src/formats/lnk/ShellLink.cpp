/*
 * Parses a shell link in the order its flags lay the parts out: the 0x4C-byte header, the item-ID
 * list, the link information, up to five counted strings, then the extra data blocks. A single
 * cursor advances through all of these parts. When a part the flags announce does not fit, parsing
 * stops and `complete` is cleared. The link read so far is returned instead of nothing.
 */
#include "formats/lnk/ShellLink.h"

#include <array>

#include "formats/lnk/LinkParts.h"

namespace korvane::formats::lnk {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} as stored.
constexpr std::array<std::uint8_t, 16> kShellLinkClass{0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                       0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

void fail(std::string* error, const char* message) {
  if (error) *error = message;
}

LinkHeader readHeader(ByteView bytes) {
  LinkHeader header;
  // Dereferencing relies on readShellLink having already checked that all 0x4C header bytes are
  // present.
  header.flags = *bytes.u32(0x14);
  header.attributes = *bytes.u32(0x18);
  header.creationTime = *bytes.u64(0x1C);
  header.accessTime = *bytes.u64(0x24);
  header.writeTime = *bytes.u64(0x2C);
  header.fileSize = *bytes.u32(0x34);
  header.iconIndex = *bytes.i32(0x38);
  header.showCommand = *bytes.u32(0x3C);
  header.hotKey = *bytes.u16(0x40);
  return header;
}

// One StringData entry: a 16-bit character count, then UTF-16 or ANSI characters.
bool readString(ByteCursor& cursor, bool unicode, std::u16string& text) {
  const std::uint16_t count = cursor.u16();
  if (unicode) {
    text = cursor.utf16(count);
  } else {
    const ByteView bytes = cursor.bytes(count);
    // ANSI bytes are converted only when they were available; either way the cursor's state is the
    // result.
    if (cursor.ok()) text = detail::ansiText(bytes);
  }
  return cursor.ok();
}

}  // namespace

std::optional<ShellLink> readShellLink(ByteView bytes, std::string* error) {
  if (!bytes.has(0, kHeaderSize)) {
    fail(error, "too short for a shell link header");
    return std::nullopt;
  }
  // The size field and the class identifier must both match; either mismatch rejects the data.
  if (bytes.u32(0) != kHeaderSize || !bytes.matches(4, kShellLinkClass)) {
    fail(error, "not a shell link (header size or class identifier)");
    return std::nullopt;
  }

  ShellLink link;
  link.header = readHeader(bytes);
  const std::uint32_t flags = link.header.flags;
  ByteCursor cursor(bytes, kHeaderSize);

  if (flags & link_flags::hasIdList) {
    // IDListSize counts the list's bytes after this 16-bit field.
    const std::uint16_t size = cursor.u16();
    const ByteView list = cursor.bytes(size);
    if (!cursor.ok()) {
      link.complete = false;
      return link;
    }
    link.hasIdList = true;
    link.idList.assign(list.data(), list.data() + list.size());
  }

  if (flags & link_flags::hasLinkInfo) {
    // LinkInfoSize is LinkInfo's first field and includes itself. So the cursor peeks at it, seeks
    // back, and takes the whole structure, size field included, as one view.
    const std::size_t start = cursor.position();
    const std::uint32_t size = cursor.u32();
    cursor.seek(start);
    const ByteView info = cursor.bytes(size);
    // A size below 4 could not hold its own size field, so readLinkInfo never gets anything
    // shorter.
    if (!cursor.ok() || size < 4) {
      link.complete = false;
      return link;
    }
    // A LinkInfo that fails to parse leaves `info` empty but keeps `complete` true. Its bytes were
    // present and the cursor is already past them.
    link.info = detail::readLinkInfo(info);
  }

  const bool unicode = (flags & link_flags::isUnicode) != 0;
  // Each read advances the cursor, so this order must match the file's layout. A string is read
  // only when its flag is set.
  const std::pair<std::uint32_t, std::u16string*> strings[] = {
      {link_flags::hasName, &link.name},
      {link_flags::hasRelativePath, &link.relativePath},
      {link_flags::hasWorkingDirectory, &link.workingDirectory},
      {link_flags::hasArguments, &link.arguments},
      {link_flags::hasIconLocation, &link.iconLocation},
  };
  for (const auto& [flag, text] : strings) {
    if ((flags & flag) && !readString(cursor, unicode, *text)) {
      link.complete = false;
      return link;
    }
  }

  // Extra data starts where the last string ended. A block running past the data clears `complete`
  // but keeps the link.
  if (!detail::readExtraData(bytes.from(cursor.position()), link)) link.complete = false;
  return link;
}

}  // namespace korvane::formats::lnk
