/*
 * Shell services for offline mode: reading shortcut targets, turning ID lists into paths, and
 * answering special and shell folder lookups. A Windows path is mapped to a host file either
 * through an ImageRoot, with its case matching and containment checks, or by appending components
 * to a plain drive root. Shortcut and ID-list resolution use a folder lookup built over this same
 * object. Shortcut targets expand environment variables through the current platform's system
 * service.
 */
#include "platform/image/ImageShell.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "formats/idlist/PathFromIdList.h"
#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"
#include "platform/Platform.h"
#include "platform/ShellFolderLookup.h"
#include "platform/image/HostPaths.h"

namespace fs = std::filesystem;

namespace korvane::platform::image {
namespace {

// Shortcuts are a few kilobytes; a file far larger is no shortcut and is not read.
constexpr std::uintmax_t kLargestShortcut = 4 * 1024 * 1024;
constexpr std::size_t kMaxPath = 260;

// Reads the whole file only when it is a regular file of at most 4 MiB; otherwise it returns
// nothing.
std::optional<std::vector<std::uint8_t>> readSmallFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  if (ec || size > kLargestShortcut) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ImageShell::ImageShell(std::shared_ptr<const ImageRoot> root) : root_(std::move(root)) {}

ImageShell::ImageShell(fs::path driveRoot) : driveRoot_(std::move(driveRoot)) {}

// Without an ImageRoot, the drive letter is dropped and the path splits on backslash only. Empty
// and "." parts are skipped, any ".." is refused, and names are appended through hostPath with no
// case matching or existence check. Example: drive root /mnt/d and "D:\Tools\a.lnk" give
// /mnt/d/Tools/a.lnk. With neither root set, the result is nothing.
std::optional<fs::path> ImageShell::hostFileOf(std::u16string_view windowsPath) const {
  if (root_) return root_->resolve(windowsPath);
  if (!driveRoot_) return std::nullopt;
  std::u16string_view rest = windowsPath;
  if (rest.size() >= 2 && rest[1] == u':') rest.remove_prefix(2);
  fs::path path = *driveRoot_;
  std::size_t start = 0;
  while (start < rest.size()) {
    const auto end = rest.find(u'\\', start);
    const auto part = rest.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (part == u"..") return std::nullopt;
    if (!part.empty() && part != u".") path /= hostPath(part);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return path;
}

bool ImageShell::shortcutTarget(std::u16string_view linkPath, std::u16string& target) {
  FindRecord ignored;
  return shortcutTarget(linkPath, target, ignored);
}

// Both outputs are cleared first, so a failure leaves an empty target and a default FindRecord.
// Attributes, times and size come from the shortcut's header, not from the target file.
bool ImageShell::shortcutTarget(std::u16string_view linkPath, std::u16string& target, FindRecord& targetData) {
  target.clear();
  targetData = FindRecord{};
  const auto file = hostFileOf(linkPath);
  if (!file) return false;
  const auto bytes = readSmallFile(*file);
  if (!bytes) return false;
  const auto link = formats::lnk::readShellLink(formats::ByteView(bytes->data(), bytes->size()));
  if (!link) return false;

  formats::lnk::TargetContext context;
  context.folders = shellFolderLookup(*this);
  // current() is called on each expansion, so it uses whichever platform is current when the
  // target is resolved.
  context.expandEnvironment = [](std::u16string_view text) {
    return current().system->expandEnvironmentStrings(text);
  };
  const auto resolved = formats::lnk::resolveTarget(*link, context);
  if (!resolved) return false;
  target = resolved->path;
  targetData.attributes = link->header.attributes;
  targetData.creationTime = link->header.creationTime;
  targetData.lastAccessTime = link->header.accessTime;
  targetData.lastWriteTime = link->header.writeTime;
  targetData.size = link->header.fileSize;
  return true;
}

bool ImageShell::pathFromIdList(std::span<const std::uint8_t> idList, std::u16string& path) {
  path.clear();
  const auto found = formats::idlist::pathFromIdList(formats::ByteView(idList), shellFolderLookup(*this));
  // A path of 260 characters or more is refused.
  if (!found || found->size() >= kMaxPath) return false;
  path = *found;
  return true;
}

// Succeeds only when a lookup is set, it reports success and it leaves a nonempty path.
bool ImageShell::specialFolderPath(int csidl, std::u16string& path) {
  path.clear();
  return specialFolders_ && specialFolders_(csidl, path) && !path.empty();
}

bool ImageShell::shellFolderPath(std::u16string_view id, std::u16string& path) {
  path.clear();
  return shellFolders_ && shellFolders_(id, path) && !path.empty();
}

}  // namespace korvane::platform::image
