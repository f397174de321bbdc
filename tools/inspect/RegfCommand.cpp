// korvane-inspect regf HIVE [--no-logs]: the hive's state, then every key depth first with
// its values, as JSON Lines. Key paths are relative to the hive's root key ("" for the root).

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/regf/Hive.h"
#include "formats/regf/TransactionLog.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;
using namespace korvane::formats::regf;

// Bytes are read as little-endian pairs: 0x41 0x00 gives u'A'. An odd last byte is dropped.
std::u16string utf16Text(ByteView data) {
  std::u16string text(data.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data.data()[2 * i] | (data.data()[2 * i + 1] << 8));
  return text;
}

void printData(Output& out, std::uint32_t type, ByteView data) {
  std::uint64_t number = 0;
  // The bytes are read little-endian, so 2A 00 00 00 gives 42. The value is only printed for type
  // 4 with 4 bytes and type 11 with 8 bytes; any other size goes to the hex case below.
  for (std::size_t i = data.size(); i-- > 0;) number = (number << 8) | data.data()[i];
  if ((type == 4 && data.size() == 4) || (type == 11 && data.size() == 8)) {
    out.number(number);
  } else if (type == 1 || type == 2) {
    // Types 1 and 2 are printed only up to the first NUL, through untilNul.
    out.quoted(untilNul(utf16Text(data)));
  } else if (type == 7) {
    // Strings separated by NULs; an empty one ends the list.
    const std::u16string all = utf16Text(data);
    out << "[";
    std::size_t start = 0;
    bool first = true;
    while (start < all.size()) {
      // When there is no later NUL, find gives npos and min turns it into the end of the text, so
      // the last string need not be terminated.
      const std::size_t end = std::min(all.find(u'\0', start), all.size());
      // An empty string ends the list, so "a\0\0b\0" gives ["a"].
      if (end == start) break;
      if (!first) out << ", ";
      out.quoted(std::u16string_view(all).substr(start, end - start));
      first = false;
      start = end + 1;
    }
    out << "]";
  } else {
    // All other types, and numbers of the wrong size, are shown as lowercase hex, two digits per
    // byte: 0F A0 gives "0fa0".
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(data.size() * 2);
    for (std::size_t i = 0; i < data.size(); ++i) {
      hex += digits[data.data()[i] >> 4];
      hex += digits[data.data()[i] & 15];
    }
    out.quoted(hex);
  }
}

int fail(const std::string& message) {
  std::fprintf(stderr, "korvane-inspect regf: %s\n", message.c_str());
  return 1;
}

int runRegf(const std::vector<std::string>& args) {
  std::optional<std::string> hivePath;
  bool useLogs = true;
  // --no-logs may appear anywhere. The first argument not starting with '-' (an empty one
  // included) is the hive; a second path or any other dash argument is a usage error.
  for (const std::string& arg : args) {
    if (arg == "--no-logs") useLogs = false;
    else if (!hivePath && (arg.empty() || arg[0] != '-')) hivePath = arg;
    else return fail("usage: korvane-inspect regf HIVE [--no-logs]");
  }
  if (!hivePath) return fail("usage: korvane-inspect regf HIVE [--no-logs]");

  const std::filesystem::path path(fromUtf8(*hivePath));
  const auto bytes = readFile(path);
  if (!bytes) return fail("cannot read " + *hivePath + ": no such file");

  HiveError error{};
  // The on-disk hive is opened in any case and is the one printed when no logs are replayed.
  const auto onDisk = Hive::open(*bytes, &error);
  const auto base = readBaseBlock(ByteView(bytes->data(), bytes->size()));
  // Only a primary hive whose base block is not clean counts as dirty, and only then are logs
  // looked for.
  const bool dirty = base && base->fileType == file_type::primary && !base->clean();

  std::optional<RecoveredHive> recovered;
  std::vector<std::string> applied;
  if (useLogs && dirty) {
    std::vector<std::u16string> names;
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The hive's own folder is listed. A listing error is held in ec, leaving the lists short or
    // empty rather than throwing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      names.push_back(entry.path().filename().u16string());
      paths.push_back(entry.path());
    }
    std::vector<std::vector<std::uint8_t>> logs;
    for (const auto& index : findTransactionLogs(path.filename().u16string(), names))
      logs.push_back(index ? readFile(paths[*index]).value_or(std::vector<std::uint8_t>{}) : std::vector<std::uint8_t>{});
    // The spans view the vectors in `logs`, which stay alive until after the replay.
    const std::vector<Bytes> spans(logs.begin(), logs.end());
    recovered = replayTransactionLogs(*bytes, spans);
    if (recovered) {
      const std::u16string hiveName = path.filename().u16string();
      // Each applied log is an index into transactionLogSuffixes; its name is the hive's file name
      // with that suffix added.
      for (const std::size_t log : recovered->logsApplied)
        applied.push_back(toUtf8(hiveName + std::u16string(transactionLogSuffixes[log])));
    }
  }
  // The recovered image is used when the replay succeeded, and the on-disk hive otherwise. `error`
  // then describes whichever of them was opened last.
  const auto hive = recovered ? Hive::open(recovered->bytes, &error) : onDisk;
  if (!hive) return fail(*hivePath + ": " + describe(error));

  // Output writes what it still holds when it is destroyed, at either return below.
  Output out;
  out << "{\"hive\": ";
  out.quoted(*hivePath);
  out << ", \"dirty\": " << (dirty ? "true" : "false") << ", \"logs_applied\": [";
  for (std::size_t i = 0; i < applied.size(); ++i) {
    if (i) out << ", ";
    out.quoted(applied[i]);
  }
  out << "]}\n";

  // Value data may be copied into this reused scratch, so each value is printed before the next
  // one is read.
  std::vector<std::uint8_t> scratch;
  walkKeys(hive->root(), [&](const Key& key, std::u16string_view keyPath) {
    out << "{\"key\": ";
    out.quoted(keyPath);
    out << ", \"last_written\": ";
    out.quoted(fileTimeIso(key.lastWritten()));
    out << "}\n";
    for (const Value& value : key.values()) {
      out << "{\"key\": ";
      out.quoted(keyPath);
      out << ", \"value\": ";
      out.quoted(value.name());
      out << ", \"type\": ";
      out.number(value.type()) << ", \"data\": ";
      if (const auto data = value.data(scratch)) printData(out, value.type(), *data);
      else out << "null";
      out << "}\n";
    }
    return true;
  });
  return 0;
}

// The command is registered as "regf", with its usage line, during static initialisation, so main
// can find it by name.
const Registration registration({"regf", "regf HIVE [--no-logs]", runRegf});

}  // namespace
}  // namespace korvane::inspect
