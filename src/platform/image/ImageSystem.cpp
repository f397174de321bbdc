/*
 * Answers system facts and volume questions for an offline installation from its ImageRoot.
 * ImageSystemInfo fixes the system folder at construction, and it rebuilds the environment for
 * expandEnvironmentStrings on every call from the root's drive, Windows folder and user profile,
 * picking old or new profile paths by whether the profile lies under "\Documents and Settings\".
 * ImageVolumes reports only the system drive. Its device path and serial are learnt from the
 * image's prefetch files on the first call to dosDeviceTarget or volumeSerial, unless
 * setSystemVolume ran before, and are kept from then on.
 */
#include "platform/image/ImageSystem.h"

#include <filesystem>
#include <cstring>
#include <map>
#include <vector>

#include "formats/xpress/XpressHuffman.h"
#include "platform/image/ImageFileSystem.h"

#include "base/Text.h"
#include "platform/image/HostPaths.h"

namespace korvane::platform::image {

ImageSystemInfo::ImageSystemInfo(std::shared_ptr<const ImageRoot> root, std::u16string programPath, OsVersion version)
    : root_(std::move(root)), programPath_(std::move(programPath)), version_(version) {
  std::u16string system = root_->windowsFolder() + u"\\System32";
  // When System32 resolves on disk its Windows path is taken from the resolved file; otherwise the
  // constructed "...\System32" stays.
  if (const auto host = root_->resolve(system)) system = root_->windowsPathOf(*host);
  systemFolder_ = system;
}

std::u16string ImageSystemInfo::tempFolder() {
  std::error_code ec;
  // The temp folder of the machine running this program, not the image's, given a trailing
  // separator of the host's kind so a file name can be appended directly.
  std::u16string folder = hostText(std::filesystem::temp_directory_path(ec));
#ifdef _WIN32
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
#else
  if (folder.empty() || folder.back() != u'/') folder += u'/';
#endif
  return folder;
}

std::u16string ImageSystemInfo::expandEnvironmentStrings(std::u16string_view text) {
  const std::u16string drive = std::u16string(1, root_->systemDrive()) + u":";
  const std::u16string profile = root_->userProfile();
  const bool oldLayout = isOldProfileLayout(profile);
  // Keys are lower case because each name found in the text is folded with foldAscii before
  // lookup.
  std::map<std::u16string, std::u16string> variables = {
      {u"systemroot", root_->windowsFolder()},
      {u"windir", root_->windowsFolder()},
      {u"systemdrive", drive},
      {u"homedrive", drive},
      {u"programfiles", drive + u"\\Program Files"},
      {u"programfiles(x86)", drive + u"\\Program Files (x86)"},
      {u"programw6432", drive + u"\\Program Files"},
      {u"commonprogramfiles", drive + u"\\Program Files\\Common Files"},
      {u"commonprogramfiles(x86)", drive + u"\\Program Files (x86)\\Common Files"},
      {u"programdata", oldLayout ? drive + u"\\Documents and Settings\\All Users\\Application Data"
                                 : drive + u"\\ProgramData"},
      {u"allusersprofile", oldLayout ? drive + u"\\Documents and Settings\\All Users" : drive + u"\\ProgramData"},
      {u"public", drive + u"\\Users\\Public"},
  };
  // Without a profile the per-user variables stay undefined, so text such as %APPDATA% is returned
  // as written.
  if (!profile.empty()) {
    variables[u"userprofile"] = profile;
    // HOMEPATH drops the drive and colon: "C:\Users\a" gives "\Users\a".
    variables[u"homepath"] = profile.substr(2);
    variables[u"username"] = root_->userName();
    variables[u"appdata"] = profile + (oldLayout ? u"\\Application Data" : u"\\AppData\\Roaming");
    variables[u"localappdata"] = profile + (oldLayout ? u"\\Local Settings\\Application Data" : u"\\AppData\\Local");
    variables[u"temp"] = profile + (oldLayout ? u"\\Local Settings\\Temp" : u"\\AppData\\Local\\Temp");
    variables[u"tmp"] = variables[u"temp"];
  }
  // %NAME% is replaced when NAME is known; otherwise it stays as written, as on Windows.
  std::u16string out;
  // Example: "%FOO%%windir%" gives "%FOO" with i at the second '%', then an empty name between the
  // second and third '%' adds "%", then "windir" expands, for "%FOO%" plus the Windows folder.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto open = text.find(u'%', i);
    if (open == std::u16string_view::npos) break;
    const auto close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(i, open - i));
    std::u16string name(text.substr(open + 1, close - open - 1));
    for (auto& c : name) c = foldAscii(c);
    const auto found = variables.find(name);
    if (found != variables.end()) {
      out += found->second;
      i = close + 1;
    } else {
      out += u'%';
      out.append(text.substr(open + 1, close - open - 1));
      i = close;  // the closing % may open the next variable
    }
  }
  // The tail after the last pair, including a lone '%' without a partner, is copied unchanged.
  out.append(text.substr(std::min(i, text.size())));
  return out;
}

bool ImageSystemInfo::isOldProfileLayout(std::u16string_view profile) {
  // A profile of two characters or fewer is compared whole.
  return startsWithNoCase(profile.size() > 2 ? profile.substr(2) : profile, u"\\Documents and Settings\\");
}

// Bit 0 stands for A, so a system drive C gives 1 << 2, which is 4.
std::uint32_t ImageVolumes::logicalDrives() { return 1u << (foldAscii(root_->systemDrive()) - u'a'); }

bool ImageVolumes::isSystemDrive(std::u16string_view root) const {
  // "C", "c:" and "C:\" are the system drive when it is C; "CD" is not.
  return !root.empty() && foldAscii(root[0]) == foldAscii(root_->systemDrive()) && (root.size() < 2 || root[1] == u':');
}

void ImageVolumes::discover() {
  if (discovered_) return;
  // Set before any work, so a discovery that finds nothing is not attempted again.
  discovered_ = true;
  const auto prefetch = root_->resolve(root_->windowsFolder() + u"\\Prefetch");
  if (!prefetch) return;
  // The Windows folder without its drive, folded and ending in a backslash, so only paths inside
  // that folder match.
  std::u16string windowsName = root_->windowsFolder().substr(2);  // "\Windows"
  for (auto& c : windowsName) c = foldAscii(c);
  windowsName += u'\\';
  std::map<std::u16string, int> devices;   // device path -> votes
  std::map<std::uint32_t, int> serials;    // volume serial -> votes
  std::error_code ec;
  int filesRead = 0;
  // At most 64 prefetch files are read, in directory order.
  for (std::filesystem::directory_iterator it(*prefetch, ec), end; !ec && it != end && filesRead < 64; it.increment(ec)) {
    if (!endsWithNoCase(hostName(it->path().filename()), u".pf")) continue;
    const auto bytes = readHostFile(it->path(), 499999);
    if (!bytes) continue;
    ++filesRead;
    std::span<const std::uint8_t> data = *bytes;
    std::vector<std::uint8_t> decoded;
    // A compressed file: after the signature a little-endian decoded size, then Xpress Huffman
    // data; files with an implausible size or failing decompression are skipped.
    if (data.size() > 8 && std::memcmp(data.data(), "MAM\x04", 4) == 0) {
      const std::uint32_t size = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<std::uint32_t>(data[7]) << 24);
      if (size > formats::xpress::maxDecodedSize(data.size() - 8) || size > (32u << 20)) continue;
      decoded.resize(size);
      if (!formats::xpress::decompress(data.subspan(8), decoded).ok()) continue;
      data = decoded;
    }
    // Every UTF-16 text in the file that starts like a device or volume path; one vote per file
    // for each volume it names.
    std::map<std::u16string, bool> fileDevices;
    std::map<std::uint32_t, bool> fileSerials;
    std::u16string text;
    auto consider = [&](const std::u16string& path) {
      std::u16string folded = path;
      for (auto& c : folded) c = foldAscii(c);
      const auto at = folded.find(windowsName);
      // The Windows name must appear after some prefix; the prefix is what names the volume.
      if (at == std::u16string::npos || at == 0) return;
      if (startsWithNoCase(path, u"\\DEVICE\\")) {
        // "\DEVICE\HARDDISKVOLUME2\WINDOWS\X" records "\DEVICE\HARDDISKVOLUME2".
        fileDevices[path.substr(0, at)] = true;
      } else if (startsWithNoCase(path, u"\\VOLUME{") && path.size() > 33 && path[24] == u'-') {
        const std::string digits = toUtf8(path.substr(25, 8));
        char* end = nullptr;
        const unsigned long serial = std::strtoul(digits.c_str(), &end, 16);
        // Only a full run of eight hex digits with a non-zero value counts.
        if (end == digits.c_str() + 8 && serial != 0) fileSerials[static_cast<std::uint32_t>(serial)] = true;
      }
    };
    // Reads little-endian 16-bit units; a run of units at or above 0x20 ended by a zero unit and
    // longer than eight units is a candidate path, while control units or runs reaching 1024 units
    // are discarded.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
      if (c == 0) {
        if (text.size() > 8) consider(text);
        text.clear();
      } else if (c >= 0x20 && text.size() < 1024) {
        text += c;
      } else {
        text.clear();
      }
    }
    for (const auto& device : fileDevices) ++devices[device.first];
    for (const auto& serial : fileSerials) ++serials[serial.first];
  }
  // The most votes win; on a tie the earlier entry in key order stays.
  auto best = [](const auto& votes) {
    auto chosen = votes.end();
    for (auto it = votes.begin(); it != votes.end(); ++it)
      if (chosen == votes.end() || it->second > chosen->second) chosen = it;
    return chosen;
  };
  if (const auto device = best(devices); device != devices.end()) devicePath_ = device->first;
  if (const auto serial = best(serials); serial != serials.end()) serial_ = serial->first;
}

bool ImageVolumes::dosDeviceTarget(char16_t letter, std::u16string& target) {
  discover();
  // Only the system drive's letter, in either case, has a target, and only once one was found.
  if (foldAscii(letter) != foldAscii(root_->systemDrive()) || devicePath_.empty()) return false;
  target = devicePath_;
  return true;
}

std::uint32_t ImageVolumes::driveType(std::u16string_view root) {
  return isSystemDrive(root) ? drive_type::fixed : drive_type::noRootDir;
}

bool ImageVolumes::volumeSerial(std::u16string_view root, std::uint32_t& serial) {
  discover();
  // A serial of 0 means none was learnt.
  if (!isSystemDrive(root) || serial_ == 0) return false;
  serial = serial_;
  return true;
}

bool ImageVolumes::longPathName(std::u16string_view path, std::u16string& longPath) {
  const auto host = root_->resolve(path);
  if (!host) return false;
  // Mapping the resolved host file back gives the path in the letter case found on disk.
  longPath = root_->windowsPathOf(*host);
  return !longPath.empty();
}

}  // namespace korvane::platform::image
