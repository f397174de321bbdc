#pragma once
// Test helpers: a hive as lines of text (every key with its time, every value with its data),
// the hives of the corpus, and .xz files unpacked for a test.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/Text.h"
#include "formats/regf/Hive.h"
#include "formats/regf/TransactionLog.h"
#include "testlib/TestFiles.h"

namespace korvane::formats::regf {

inline std::vector<std::string> dumpHive(const Hive& hive) {
  std::vector<std::string> lines;
  std::vector<std::uint8_t> scratch;
  walkKeys(hive.root(), [&](const Key& key, std::u16string_view path) {
    lines.push_back(toUtf8(path) + " @" + std::to_string(key.lastWritten()));
    for (const Value& value : key.values()) {
      std::string text = toUtf8(path) + " | " + toUtf8(value.name()) + " | " + std::to_string(value.type()) + " | ";
      if (const auto data = value.data(scratch)) {
        for (std::size_t i = 0; i < data->size(); ++i) {
          char hex[3];
          std::snprintf(hex, sizeof hex, "%02x", data->data()[i]);
          text += hex;
        }
      } else {
        text += "<damaged>";
      }
      lines.push_back(text);
    }
    return true;
  });
  return lines;
}

// The bytes of a hive's .LOG, .LOG1 and .LOG2 files (empty when missing), found beside it.
inline std::vector<std::vector<std::uint8_t>> readLogsBeside(const std::filesystem::path& hive) {
  std::vector<std::u16string> names;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(hive.parent_path())) {
    names.push_back(fromUtf8(entry.path().filename().string()));
    paths.push_back(entry.path());
  }
  std::vector<std::vector<std::uint8_t>> logs;
  for (const auto& index : findTransactionLogs(fromUtf8(hive.filename().string()), names))
    logs.push_back(index ? testing::readFileBytes(paths[*index]) : std::vector<std::uint8_t>{});
  return logs;
}

inline std::vector<Bytes> spansOf(const std::vector<std::vector<std::uint8_t>>& buffers) {
  return std::vector<Bytes>(buffers.begin(), buffers.end());
}

// Unpacks `xzFile` into `folder` with the xz tool; nothing when it is not available.
inline std::optional<std::filesystem::path> unpackXz(const std::filesystem::path& xzFile,
                                                     const testing::TempFolder& folder) {
#ifdef _WIN32
  // The Windows tests have no xz (their shell is the system's own): the packed hives are read by
  // the native tests.
  (void)xzFile;
  (void)folder;
  return std::nullopt;
#else
  const auto target = folder.path() / xzFile.stem();
  const std::string command = "xz -dc '" + xzFile.string() + "' > '" + target.string() + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::file_size(target, ec) == 0 || ec) return std::nullopt;
  return target;
#endif
}

}  // namespace korvane::formats::regf
