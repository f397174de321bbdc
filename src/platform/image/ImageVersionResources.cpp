#include "platform/image/ImageVersionResources.h"

#include <algorithm>

#include "formats/pe/VersionInfo.h"
#include "platform/image/ImageFileSystem.h"

namespace korvane::platform::image {
namespace {
constexpr std::uint64_t kProgramFileLimit = 512u << 20;
}  // namespace

ImageVersionResources::ImageVersionResources(std::shared_ptr<const ImageRoot> root)
    : resolve_([root = std::move(root)](std::u16string_view path) { return root->resolve(path); }) {}

ImageVersionResources::ImageVersionResources(PathResolver resolve) : resolve_(std::move(resolve)) {}

bool ImageVersionResources::fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) {
  const auto host = resolve_(path);
  if (!host) return false;
  // The resource directory may lie anywhere in the file: read whole, up to a size no program
  // file of a real system reaches. Beyond it (or out of memory) the file has no version.
  const auto bytes = readHostFile(*host, kProgramFileLimit);
  if (!bytes) return false;
  const auto found = formats::pe::findVersionInfo(formats::ByteView(bytes->data(), bytes->size()));
  if (!found) return false;
  // As version.dll fills it: the resource, then as much room again and four bytes more (for
  // converting the texts to ANSI), with the signature "FE2X" right after the root's wLength.
  block.assign(found->size() * 2 + 4, 0);
  std::copy(found->data(), found->data() + found->size(), block.begin());
  const std::size_t rootLength = found->u16(0).value_or(0);
  constexpr std::uint8_t signature[4] = {'F', 'E', '2', 'X'};
  if (block.size() >= rootLength + 4) std::copy(signature, signature + 4, block.begin() + rootLength);
  return true;
}

bool ImageVersionResources::queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                                       std::span<const std::uint8_t>& value) {
  const auto found = formats::pe::queryVersionValue(formats::ByteView(block), subBlock);
  if (!found) return false;
  value = found->bytes.bytes();
  return true;
}

}  // namespace korvane::platform::image
