/*
 * Fake platform services for the action tests, each answering from in-memory maps or recording the
 * calls it gets. Tests fill the public maps, put the fakes into a Platform, and read the recorded
 * fields back after the code under test has run. The version-resource fake hands out the looked-up
 * path as its block, so that queryValue can find the same file again.
 */
#pragma once
// Platform services for the action tests: drive types by letter, version resources by path,
// classic logs that record what was opened, and output files kept in memory.

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace korvane::actions::testing {

class FakeVolumes final : public platform::Volumes {
 public:
  std::map<char16_t, std::uint32_t> types;  // letter -> GetDriveTypeW
  std::uint32_t logicalDrives() override { return 0; }
  bool dosDeviceTarget(char16_t, std::u16string&) override { return false; }
  std::uint32_t driveType(std::u16string_view root) override {
    if (root.size() != 3) return platform::drive_type::noRootDir;
    const auto found = types.find(root[0]);
    return found == types.end() ? platform::drive_type::noRootDir : found->second;
  }
  bool volumeSerial(std::u16string_view, std::uint32_t&) override { return false; }
  bool longPathName(std::u16string_view, std::u16string&) override { return false; }
};

// Each file's resource: sub-block -> value bytes.
class FakeVersionResources final : public platform::VersionResources {
 public:
  std::map<std::u16string, std::map<std::u16string, std::vector<std::uint8_t>>> files;
  bool fileVersionInfo(std::u16string_view path, std::vector<std::uint8_t>& block) override {
    const auto found = files.find(std::u16string(path));
    if (found == files.end()) return false;
    const std::u16string& key = found->first;
    // The block is the file's path as raw UTF-16 bytes; queryValue turns it back into the map key.
    block.assign(reinterpret_cast<const std::uint8_t*>(key.data()),
                 reinterpret_cast<const std::uint8_t*>(key.data() + key.size()));
    return true;
  }
  bool queryValue(std::span<const std::uint8_t> block, std::u16string_view subBlock,
                  std::span<const std::uint8_t>& value) override {
    std::u16string path(block.size() / 2, u'\0');
    std::memcpy(path.data(), block.data(), block.size());
    // at() throws if the block names no stored file; a block made by fileVersionInfo always names
    // one.
    const auto& values = files.at(path);
    const auto found = values.find(std::u16string(subBlock));
    if (found == values.end()) return false;
    // The span points into the map's vector, so it stays valid only while that entry is left
    // unchanged.
    value = found->second;
    return true;
  }
};

// Records every open; opens nothing.
class RecordingClassicLog final : public platform::ClassicEventLog {
 public:
  std::vector<std::u16string> opened;  // "live:System", "backup:C:\...\x.evtx"
  std::unique_ptr<platform::ClassicLog> openLive(std::u16string_view name) override {
    opened.push_back(u"live:" + std::u16string(name));
    // Returns nullptr every time, after recording the name.
    return nullptr;
  }
  std::unique_ptr<platform::ClassicLog> openBackup(std::u16string_view path) override {
    opened.push_back(u"backup:" + std::u16string(path));
    return nullptr;
  }
};

class RecordingXmlLog final : public platform::XmlEventLog {
 public:
  std::vector<std::u16string> queried;
  std::unique_ptr<platform::XmlEventQuery> query(std::u16string_view path, std::uint32_t, std::uint32_t& error) override {
    queried.emplace_back(path);
    // Every query fails with fileNotFound after its path is recorded.
    error = win_error::fileNotFound;
    return nullptr;
  }
};

// Output files in memory, by path ("" for standard output).
class MemoryFiles final : public platform::FileSystem {
 public:
  std::map<std::u16string, std::string> written;
  std::unique_ptr<platform::FileSearch> findFirst(std::u16string_view, platform::FindRecord&) override { return nullptr; }
  bool attributes(std::u16string_view, std::uint32_t&) override { return false; }
  std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view) override { return nullptr; }
  std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view path, std::uint32_t&) override {
    // operator[] creates the entry if it is absent, and Output clears it, so each create starts an
    // empty file and a repeated path replaces the earlier content.
    return std::make_unique<Output>(written[std::u16string(path)]);
  }
  std::unique_ptr<platform::OutputFile> standardOutput() override { return std::make_unique<Output>(written[u""]); }
  bool deleteFile(std::u16string_view) override { return false; }

 private:
  struct Output final : platform::OutputFile {
    // Holds a reference into written, so the map must outlive the output; std::map references stay
    // valid as other entries are added.
    explicit Output(std::string& bytes) : bytes_(bytes) { bytes_.clear(); }
    bool write(const void* data, std::size_t count) override {
      bytes_.append(static_cast<const char*>(data), count);
      return true;
    }
    std::string& bytes_;
  };
};

class FixedClock final : public platform::Clock {
 public:
  explicit FixedClock(FileTime time) : time(time) {}
  FileTime now() override { return time; }
  FileTime time;
};

// UTF-16LE bytes of a text without a terminator.
inline std::vector<std::uint8_t> utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t c : text) {
    // Low byte first, then high byte.
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

inline std::string narrow(std::u16string_view text) {
  std::string out;
  // Any character at or above 0x80 becomes '?'.
  for (char16_t c : text) out += static_cast<char>(c < 0x80 ? c : '?');
  return out;
}

}  // namespace korvane::actions::testing
