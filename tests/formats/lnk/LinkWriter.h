/*
 * Assembles shell link files byte by byte for reader tests. localLinkInfo and networkLinkInfo each
 * return a finished LinkInfo structure with its size and offsets already worked out. shellLink
 * writes the fixed header, then the item-ID list, the LinkInfo, the strings and an environment
 * block, in that order. It sets each presence flag from which optional members of the LinkSpec
 * hold a value. LinkInfo bytes are copied in as given, so a test can hand over any bytes it
 * builds.
 */
#pragma once
// Builds shell link files part by part, as Windows writes them, for tests of the reader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/idlist/IdListWriter.h"

namespace korvane::testing::lnk {

using idlist::Bytes;
using idlist::put16;
using idlist::put32;
using idlist::put64;

// LinkInfo with a volume and a local base path (ANSI, and UTF-16 when `unicodeBase` is given:
// the 0x24-byte header), and a common path suffix.
inline Bytes localLinkInfo(const std::string& ansiBase, const std::string& suffix = "",
                           const std::optional<std::u16string>& unicodeBase = std::nullopt) {
  // Seven 32-bit header fields make 0x1C (28) bytes. The two UTF-16 offsets added when unicodeBase
  // is given make nine fields, 0x24 (36) bytes.
  const std::uint32_t headerSize = unicodeBase ? 0x24 : 0x1C;
  Bytes volume;
  // 0x11 is 17 bytes: four 32-bit fields plus the single terminating byte of the empty label.
  put32(volume, 0x11);        // size
  put32(volume, 3);           // fixed drive
  put32(volume, 0x1234ABCD);  // serial
  // The label starts right after the four fields, 16 bytes into the volume structure.
  put32(volume, 0x10);        // label offset
  volume.push_back(0);        // empty label
  Bytes body;                 // everything after the header
  // Every offset counts from the start of the LinkInfo, so a position in body is shifted by
  // headerSize. The volume comes first, directly after the header.
  const std::uint32_t volumeOffset = headerSize;
  body.insert(body.end(), volume.begin(), volume.end());
  const std::uint32_t baseOffset = headerSize + static_cast<std::uint32_t>(body.size());
  idlist::putAnsiz(body, ansiBase);
  const std::uint32_t suffixOffset = headerSize + static_cast<std::uint32_t>(body.size());
  // The suffix is always written; an empty one is a lone terminator byte, so suffixOffset always
  // points at a string.
  idlist::putAnsiz(body, suffix);
  std::uint32_t unicodeBaseOffset = 0, unicodeSuffixOffset = 0;
  if (unicodeBase) {
    // Pads body to an even length so the UTF-16 strings start on a two-byte boundary. headerSize
    // is even in both cases, so the absolute offsets stay even too.
    if (body.size() % 2) body.push_back(0);
    unicodeBaseOffset = headerSize + static_cast<std::uint32_t>(body.size());
    idlist::putUtf16z(body, *unicodeBase);
    unicodeSuffixOffset = headerSize + static_cast<std::uint32_t>(body.size());
    // The UTF-16 suffix is always empty, whatever suffix holds.
    idlist::putUtf16z(body, u"");
  }
  Bytes info;
  // The total counts the header plus all of body, including any padding byte.
  put32(info, headerSize + static_cast<std::uint32_t>(body.size()));
  put32(info, headerSize);
  put32(info, 0x1);  // VolumeIDAndLocalBasePath
  put32(info, volumeOffset);
  put32(info, baseOffset);
  // There is no network part, so its offset is zero.
  put32(info, 0);
  put32(info, suffixOffset);
  if (unicodeBase) {
    put32(info, unicodeBaseOffset);
    put32(info, unicodeSuffixOffset);
  }
  // The header goes first and body is appended after it, which is the layout the offsets above
  // assume.
  info.insert(info.end(), body.begin(), body.end());
  return info;
}

// LinkInfo with a network share ("\\SERVER\share") and a common path suffix.
inline Bytes networkLinkInfo(const std::string& netName, const std::string& suffix) {
  Bytes network;
  // The network part holds five 32-bit fields: size, flags, name offset, device offset and
  // provider type.
  put32(network, 0);  // size, filled in below
  put32(network, 0x2);  // ValidNetType
  // The name follows those five fields, 20 bytes in.
  put32(network, 0x14);
  put32(network, 0);
  put32(network, 0x00020000);  // WNNC_NET_LANMAN
  idlist::putAnsiz(network, netName);
  // The size is set only after the name is appended; only byte 0 of the field is written, and the
  // other three stay zero.
  network[0] = static_cast<std::uint8_t>(network.size());
  Bytes info;
  put32(info, 0);  // size, filled in below
  // The header has seven fields, 0x1C bytes, with no Unicode offsets.
  put32(info, 0x1C);
  put32(info, 0x2);  // CommonNetworkRelativeLinkAndPathSuffix
  // There is no volume and no local base path, so both offsets are zero.
  put32(info, 0);
  put32(info, 0);
  // The network part sits directly after the header.
  put32(info, 0x1C);
  // The suffix follows the network part.
  put32(info, 0x1C + static_cast<std::uint32_t>(network.size()));
  info.insert(info.end(), network.begin(), network.end());
  idlist::putAnsiz(info, suffix);
  // The total size is patched into byte 0, the same way as the network size.
  info[0] = static_cast<std::uint8_t>(info.size());
  return info;
}

// Describes one shortcut for shellLink. Every optional member that holds a value is written and
// sets its flag; an empty one is left out entirely.
struct LinkSpec {
  std::uint32_t extraFlags = 0;  // flags beyond those the parts below imply
  std::uint32_t attributes = 0x20;
  std::uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
  std::uint32_t fileSize = 0;
  // The list is written after a 16-bit byte count.
  std::optional<Bytes> idList;    // a serialised list (idlist::list)
  std::optional<Bytes> linkInfo;  // localLinkInfo or networkLinkInfo
  // Both are written with putString, in the encoding that unicode selects.
  std::optional<std::u16string> name, relativePath;
  // Sets flag 0x80 and makes putString write UTF-16; false stores one byte per character.
  bool unicode = true;
  // Becomes an environment block written after the strings.
  std::optional<std::u16string> environmentPath;
};

// Writes a 16-bit character count, not a byte count, then each character as two bytes, or as its
// low byte only when unicode is false. For example, u"ab" takes six bytes in Unicode and four in
// ANSI.
inline void putString(Bytes& out, const std::u16string& text, bool unicode) {
  put16(out, static_cast<std::uint16_t>(text.size()));
  for (const char16_t c : text) {
    if (unicode) put16(out, c);
    else out.push_back(static_cast<std::uint8_t>(c));
  }
}

inline Bytes shellLink(const LinkSpec& spec) {
  // extraFlags is OR-ed with the implied bits, so it can add flags but never clear one that a
  // present part implies.
  std::uint32_t flags = spec.extraFlags;
  if (spec.idList) flags |= 0x1;
  if (spec.linkInfo) flags |= 0x2;
  if (spec.name) flags |= 0x4;
  if (spec.relativePath) flags |= 0x8;
  if (spec.unicode) flags |= 0x80;
  if (spec.environmentPath) flags |= 0x200;
  Bytes out;
  put32(out, 0x4C);
  // The class identifier the reader checks after the size field.
  idlist::putGuid(out, "{00021401-0000-0000-C000-000000000046}");
  put32(out, flags);
  put32(out, spec.attributes);
  put64(out, spec.creationTime);
  put64(out, spec.accessTime);
  put64(out, spec.writeTime);
  put32(out, spec.fileSize);
  put32(out, 0);   // icon index
  put32(out, 1);   // SW_SHOWNORMAL
  put16(out, 0);   // hot key
  // The fields above fill 66 bytes (0x42); resize zero-fills the remaining 10 bytes up to 0x4C.
  out.resize(0x4C, 0);
  if (spec.idList) {
    // The list is preceded by its own length in bytes.
    put16(out, static_cast<std::uint16_t>(spec.idList->size()));
    out.insert(out.end(), spec.idList->begin(), spec.idList->end());
  }
  if (spec.linkInfo) out.insert(out.end(), spec.linkInfo->begin(), spec.linkInfo->end());
  if (spec.name) putString(out, *spec.name, spec.unicode);
  if (spec.relativePath) putString(out, *spec.relativePath, spec.unicode);
  if (spec.environmentPath) {
    Bytes block;
    // 0x314 is 788 bytes: 8 for size and signature, 260 ANSI bytes and 520 UTF-16 bytes.
    put32(block, 0x314);
    put32(block, 0xA0000001);
    Bytes ansi(260, 0);
    // At most 259 characters are copied, so the last of the 260 slots stays a zero terminator and
    // longer paths are cut. Each character keeps only its low byte.
    for (std::size_t i = 0; i < spec.environmentPath->size() && i < 259; ++i)
      ansi[i] = static_cast<std::uint8_t>((*spec.environmentPath)[i]);
    block.insert(block.end(), ansi.begin(), ansi.end());
    Bytes unicode(520, 0);
    for (std::size_t i = 0; i < spec.environmentPath->size() && i < 259; ++i) {
      // Each UTF-16 unit is stored low byte first.
      unicode[2 * i] = static_cast<std::uint8_t>((*spec.environmentPath)[i]);
      unicode[2 * i + 1] = static_cast<std::uint8_t>((*spec.environmentPath)[i] >> 8);
    }
    block.insert(block.end(), unicode.begin(), unicode.end());
    out.insert(out.end(), block.begin(), block.end());
  }
  // A zero 32-bit size ends the list of extra data blocks.
  put32(out, 0);  // terminal block
  return out;
}

}  // namespace korvane::testing::lnk
