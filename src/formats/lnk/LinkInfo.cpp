#include "formats/lnk/LinkParts.h"

#include "base/Text.h"

namespace korvane::formats::lnk {
namespace detail {
namespace {

constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLinkAndPathSuffix = 0x2;

// NUL-terminated ANSI text at `offset` of `bytes` (an offset of 0 means none).
std::u16string ansiAt(ByteView bytes, std::uint32_t offset) {
  if (offset == 0 || offset >= bytes.size()) return {};
  std::size_t end = offset;
  while (end < bytes.size() && bytes.data()[end] != 0) ++end;
  return ansiText(*bytes.sub(offset, end - offset));
}

std::u16string unicodeAt(ByteView bytes, std::uint32_t offset) {
  if (offset == 0 || offset >= bytes.size()) return {};
  return bytes.utf16z(offset);
}

// Unicode text where the structure has it, else the ANSI one.
std::u16string preferUnicode(ByteView bytes, std::uint32_t ansiOffset, std::optional<std::uint32_t> unicodeOffset) {
  if (unicodeOffset && *unicodeOffset != 0) return unicodeAt(bytes, *unicodeOffset);
  return ansiAt(bytes, ansiOffset);
}

// A sub-structure that starts with its own 32-bit size, bounded by the enclosing one.
std::optional<ByteView> sizedStructure(ByteView outer, std::uint32_t offset) {
  const auto size = outer.u32(offset);
  if (!size || *size < 4) return std::nullopt;
  return outer.sub(offset, *size);
}

void readVolumeId(ByteView volume, LinkInfo& info) {
  // 4 drive type, 8 serial, 12 label offset (0x14: the Unicode label's offset follows at 16).
  info.hasVolume = true;
  info.driveType = volume.u32(4).value_or(0);
  info.driveSerial = volume.u32(8).value_or(0);
  const std::uint32_t labelOffset = volume.u32(12).value_or(0);
  if (labelOffset == 0x14) info.volumeLabel = unicodeAt(volume, volume.u32(16).value_or(0));
  else info.volumeLabel = ansiAt(volume, labelOffset);
}

void readNetworkLink(ByteView network, LinkInfo& info) {
  // 4 flags, 8 net name offset, 12 device name offset, 16 provider type; when the net name
  // lies past 0x14, the Unicode offsets follow at 20 and 24.
  info.hasNetwork = true;
  const std::uint32_t flags = network.u32(4).value_or(0);
  const std::uint32_t netNameOffset = network.u32(8).value_or(0);
  const std::uint32_t deviceNameOffset = network.u32(12).value_or(0);
  std::optional<std::uint32_t> netNameUnicode, deviceNameUnicode;
  if (netNameOffset > 0x14) {
    netNameUnicode = network.u32(20);
    deviceNameUnicode = network.u32(24);
  }
  info.netName = preferUnicode(network, netNameOffset, netNameUnicode);
  if (flags & 0x1) info.deviceName = preferUnicode(network, deviceNameOffset, deviceNameUnicode);
}

}  // namespace

std::optional<LinkInfo> readLinkInfo(ByteView bytes) {
  // 0 size, 4 header size, 8 flags, 12 volume id, 16 local base path, 20 network link,
  // 24 common path suffix; with a header of 0x24 bytes or more, 28 and 32 the Unicode paths.
  const auto headerSize = bytes.u32(4);
  const auto flags = bytes.u32(8);
  if (!headerSize || !flags || *headerSize < 0x1C || !bytes.has(0, *headerSize)) return std::nullopt;
  LinkInfo info;
  info.flags = *flags;
  std::optional<std::uint32_t> localUnicode, suffixUnicode;
  if (*headerSize >= 0x24) {
    localUnicode = bytes.u32(28);
    suffixUnicode = bytes.u32(32);
  }
  if (info.flags & kVolumeIdAndLocalBasePath) {
    if (auto volume = sizedStructure(bytes, *bytes.u32(12))) readVolumeId(*volume, info);
    info.localBasePath = preferUnicode(bytes, *bytes.u32(16), localUnicode);
  }
  if (info.flags & kCommonNetworkRelativeLinkAndPathSuffix) {
    if (auto network = sizedStructure(bytes, *bytes.u32(20))) readNetworkLink(*network, info);
  }
  info.commonPathSuffix = preferUnicode(bytes, *bytes.u32(24), suffixUnicode);
  return info;
}

std::u16string ansiText(ByteView bytes) { return fromWindows1252(bytes.bytes()); }

}  // namespace detail

namespace {

std::u16string joinSuffix(std::u16string base, const std::u16string& suffix) {
  if (suffix.empty()) return base;
  if (!base.empty() && base.back() != u'\\') base += u'\\';
  return base + suffix;
}

}  // namespace

std::u16string LinkInfo::targetPath() const {
  if (!localBasePath.empty()) return joinSuffix(localBasePath, commonPathSuffix);
  if (!netName.empty()) return joinSuffix(netName, commonPathSuffix);
  return {};
}

}  // namespace korvane::formats::lnk
