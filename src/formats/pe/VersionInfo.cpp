/*
 * Reads version resources out of PE files and answers queries over them. findVersionInfo takes the
 * RT_VERSION resource with ID 1 and accepts it only when a root node parses. queryVersionValue
 * walks VersionNode children key by key from that root. The other functions decode the values a
 * query returns: the fixed file info, the translation pairs and the string tables.
 */
#include "formats/pe/VersionInfo.h"

#include "formats/pe/PeHeaders.h"
#include "formats/pe/ResourceDirectory.h"
#include "formats/pe/VersionNode.h"

namespace korvane::formats::pe {
namespace {

constexpr std::uint16_t versionInfoId = 1;  // VS_VERSION_INFO
constexpr std::uint32_t fixedFileInfoSignature = 0xFEEF04BD;

// The root may span the whole block; its own wLength then trims it further.
std::optional<VersionNode> rootOf(ByteView block) { return VersionNode::at(block, 0, block.size()); }

}  // namespace

std::optional<ByteView> findVersionInfo(ByteView file) {
  const auto headers = readPeHeaders(file);
  if (!headers) return std::nullopt;
  const auto resource = findResource(file, *headers, resourceTypeVersion, versionInfoId);
  if (!resource || !rootOf(resource->bytes)) return std::nullopt;
  return resource->bytes;
}

std::optional<VersionValue> queryVersionValue(ByteView block, std::u16string_view subBlock) {
  auto node = rootOf(block);
  // Each pass takes the text up to the next backslash as a key. Empty keys, from a leading,
  // doubled or trailing backslash, are skipped, so "\" leaves the root itself. Example:
  // "\StringFileInfo\040904b0" yields "", "StringFileInfo", "040904b0".
  while (node && !subBlock.empty()) {
    const std::size_t slash = subBlock.find(u'\\');
    const std::u16string_view key = subBlock.substr(0, slash);
    subBlock = slash == std::u16string_view::npos ? std::u16string_view() : subBlock.substr(slash + 1);
    if (!key.empty()) node = node->child(key);
  }
  if (!node) return std::nullopt;

  VersionValue value;
  value.text = node->isText();
  value.length = node->valueLength();
  // Text values are cut at the first NUL and other values are cut to the node; length still
  // reports wValueLength unchanged.
  value.bytes = value.text ? node->text() : node->value();
  return value;
}

std::u16string versionText(const VersionValue& value) { return value.bytes.utf16z(0); }

std::optional<FixedFileInfo> readFixedFileInfo(ByteView value) {
  ByteCursor in(value);
  if (in.u32() != fixedFileInfoSignature) return std::nullopt;
  FixedFileInfo info;
  // Twelve 4-byte fields follow the signature in stored order, 52 bytes in all. A shorter value
  // fails the ok() check and yields nothing.
  for (std::uint32_t* field : {&info.structVersion, &info.fileVersionMS, &info.fileVersionLS, &info.productVersionMS,
                               &info.productVersionLS, &info.fileFlagsMask, &info.fileFlags, &info.fileOS,
                               &info.fileType, &info.fileSubtype, &info.fileDateMS, &info.fileDateLS})
    *field = in.u32();
  if (!in.ok()) return std::nullopt;
  return info;
}

std::vector<Translation> readTranslations(ByteView value) {
  std::vector<Translation> pairs;
  // Each pair takes 4 bytes, language first, and 1 to 3 trailing bytes are ignored.
  for (std::size_t at = 0; at + 4 <= value.size(); at += 4) pairs.push_back({*value.u16(at), *value.u16(at + 2)});
  return pairs;
}

std::vector<VersionString> listVersionStrings(ByteView block) {
  std::vector<VersionString> strings;
  const auto root = rootOf(block);
  if (!root) return strings;
  const auto fileInfo = root->child(u"StringFileInfo");
  if (!fileInfo) return strings;
  // Both callbacks return true, so every table and every string in it is visited. A malformed
  // child still ends that level's walk early.
  fileInfo->forEachChild([&](const VersionNode& table) {
    table.forEachChild([&](const VersionNode& string) {
      strings.push_back({table.key(), string.key(), string.text().utf16z(0)});
      return true;
    });
    return true;
  });
  return strings;
}

}  // namespace korvane::formats::pe
