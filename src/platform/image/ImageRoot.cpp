/*
 * Locates an offline Windows installation in a host folder and translates between its Windows
 * paths and host paths. open canonicalizes the root, finds the Windows folder, collects profiles
 * that hold an NTUSER.DAT and picks the current user. resolve then walks a Windows path component
 * by component, matching names ignoring case through childNoCase, and rejects a result whose real
 * location lies outside the root. windowsPathOf maps back lexically. open leaves the system drive
 * letter at its default, which prefixes every Windows path produced.
 */
#include "platform/image/ImageRoot.h"

#include <algorithm>
#include <vector>

#include "base/Text.h"
#include "platform/image/HostPaths.h"

namespace fs = std::filesystem;

namespace korvane::platform::image {
namespace {

// The entry of `folder` named `name` ignoring case, with the name as stored on disk; the exact
// name wins. The folder is scanned even when the exact name exists, because a case-insensitive
// file system would answer for any spelling.
std::optional<fs::path> childNoCase(const fs::path& folder, std::u16string_view name) {
  std::error_code ec;
  std::optional<fs::path> folded;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::u16string entry = hostName(it->path().filename());
    if (entry == name) return it->path();
    if (!folded && equalsNoCase(entry, name)) folded = it->path();
  }
  return folded;
}

// Splits on backslash and slash and drops empty parts: "\Windows//System32\" yields Windows and
// System32.
std::vector<std::u16string_view> splitComponents(std::u16string_view path) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = path.find_first_of(u"\\/", start);
    const auto part = path.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
    if (!part.empty()) parts.push_back(part);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// Compares components exactly and in order; `path` may be longer than `root`. resolve passes two
// canonical paths, so a match means containment.
bool isInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

std::shared_ptr<const ImageRoot> ImageRoot::open(const fs::path& root, std::u16string_view user, std::string& error) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = "not a folder: " + toUtf8(hostText(root));
    return nullptr;
  }
  std::shared_ptr<ImageRoot> image(new ImageRoot());
  // The canonical root is what resolve's containment check compares against.
  image->hostRoot_ = fs::canonical(root, ec);
  if (ec) {
    error = "cannot read " + toUtf8(hostText(root)) + ": " + ec.message();
    return nullptr;
  }

  std::optional<fs::path> windows;
  // Windows is tried before WINNT. A match that is not a folder is dropped and the next name is
  // tried.
  for (const char16_t* name : {u"Windows", u"WINNT"}) {
    windows = childNoCase(image->hostRoot_, name);
    if (windows && fs::is_directory(*windows, ec)) break;
    windows.reset();
  }
  if (!windows) {
    error = "no Windows folder under " + toUtf8(hostText(root)) + " (expected the root of a Windows installation)";
    return nullptr;
  }
  // Keeps the on-disk spelling: a folder stored as WINDOWS gives "C:\WINDOWS".
  image->windowsFolder_ = std::u16string(1, image->systemDrive_) + u":\\" + hostName(windows->filename());

  // Profiles: every folder under Users or Documents and Settings that holds an NTUSER.DAT.
  struct Profile {
    fs::path folder;
    fs::file_time_type written;
  };
  std::vector<Profile> profiles;
  for (const char16_t* parent : {u"Users", u"Documents and Settings"}) {
    const auto folder = childNoCase(image->hostRoot_, parent);
    // A parent folder or profile folder that is a symlink is skipped.
    if (!folder || fs::is_symlink(*folder, ec)) continue;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_directory(ec) || it->is_symlink(ec)) continue;
      const auto hive = childNoCase(it->path(), u"NTUSER.DAT");
      if (!hive) continue;
      profiles.push_back({it->path(), fs::last_write_time(*hive, ec)});
      image->profileNames_.push_back(hostName(it->path().filename()));
    }
  }
  std::sort(image->profileNames_.begin(), image->profileNames_.end(),
            [](const std::u16string& a, const std::u16string& b) { return compareNoCase(a, b) < 0; });
  // A name under both Users and Documents and Settings is one profile to "/user NAME".
  image->profileNames_.erase(std::unique(image->profileNames_.begin(), image->profileNames_.end(),
                                         [](const std::u16string& a, const std::u16string& b) { return equalsNoCase(a, b); }),
                             image->profileNames_.end());
  // With a user name, the last matching profile wins, so one under Documents and Settings beats
  // one under Users. Without a name, the newest NTUSER.DAT wins, and the first found wins a tie.
  const Profile* chosen = nullptr;
  for (const auto& profile : profiles) {
    if (!user.empty()) {
      if (equalsNoCase(hostName(profile.folder.filename()), user)) chosen = &profile;
    } else if (chosen == nullptr || profile.written > chosen->written) {
      chosen = &profile;
    }
  }
  // No profile at all is not an error when no user was asked for; the user profile and name then
  // stay empty.
  if (!user.empty() && chosen == nullptr) {
    error = "no user profile named '" + toUtf8(user) + "' with an NTUSER.DAT under " + toUtf8(hostText(root));
    return nullptr;
  }
  if (chosen != nullptr) {
    image->userName_ = hostName(chosen->folder.filename());
    image->userProfile_ = image->windowsPathOf(chosen->folder);
  }
  return image;
}

// A drive letter other than the system drive fails. ".." pops a resolved component, and fails when
// nothing is left to pop. Example: C:\Windows\..\Users\x resolves Windows, pops it, then resolves
// Users and x. The path returned is built from on-disk names; only its canonical form is checked
// against the root.
std::optional<fs::path> ImageRoot::resolve(std::u16string_view windowsPath) const {
  std::u16string_view rest = windowsPath;
  if (rest.size() >= 2 && rest[1] == u':') {
    if (foldAscii(rest[0]) != foldAscii(systemDrive_)) return std::nullopt;
    rest.remove_prefix(2);
  }
  std::vector<fs::path> stack;  // the resolved components below the root
  fs::path current = hostRoot_;
  for (const auto part : splitComponents(rest)) {
    if (part == u".") continue;
    if (part == u"..") {
      if (stack.empty()) return std::nullopt;  // would leave the root
      stack.pop_back();
      current = current.parent_path();
      continue;
    }
    const auto child = childNoCase(current, part);
    if (!child) return std::nullopt;
    stack.push_back(child->filename());
    current = *child;
  }
  // A link inside the image must not lead out of it.
  std::error_code ec;
  const fs::path real = fs::canonical(current, ec);
  if (ec || !isInside(real, hostRoot_)) return std::nullopt;
  return current;
}

// Purely lexical, with no file system access. Example: with root /mnt/img, /mnt/img/Users/bob
// gives "C:\Users\bob".
std::u16string ImageRoot::windowsPathOf(const fs::path& hostPath) const {
  std::error_code ec;
  const fs::path relative = hostPath.lexically_relative(hostRoot_);
  if (relative.empty() || *relative.begin() == "..") {
    if (hostPath == hostRoot_) return std::u16string(1, systemDrive_) + u":\\";
    return {};
  }
  std::u16string text(1, systemDrive_);
  text += u':';
  for (const auto& part : relative) {
    if (part == ".") continue;
    text += u'\\';
    text += hostName(part);
  }
  return text;
}

}  // namespace korvane::platform::image
