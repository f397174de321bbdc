// Every file of the corpus's registry folder, the damaged ones included, goes through the
// reader and the replay: no crash, no hang, no sanitizer report.

#include <gtest/gtest.h>

#include <set>

#include "HiveDump.h"

namespace korvane::formats::regf {
namespace {

TEST(Corpus, EveryRegistryFileIsReadWithoutFault) {
  KORVANE_REQUIRE_CORPUS();
  const auto registry = testing::corpusRoot() / "registry";
  testing::TempFolder unpacked;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(registry)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().extension() == ".xz") {
      if (const auto target = unpackXz(entry.path(), unpacked)) files.push_back(*target);
    } else {
      files.push_back(entry.path());
    }
  }
  ASSERT_GT(files.size(), 60u);

  std::size_t hives = 0, replayed = 0, keys = 0, values = 0;
  std::set<std::string> refused;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const auto bytes = testing::readFileBytes(file);
    const auto logs = readLogsBeside(file);
    std::optional<RecoveredHive> recovered = replayTransactionLogs(bytes, spansOf(logs));
    if (recovered) ++replayed;
    HiveError error{};
    const auto hive = Hive::open(recovered ? Bytes(recovered->bytes) : Bytes(bytes), &error);
    if (!hive) {
      refused.insert(file.filename().string() + ": " + describe(error));
      continue;
    }
    ++hives;
    std::vector<std::uint8_t> scratch;
    walkKeys(hive->root(), [&](const Key& key, std::u16string_view) {
      ++keys;
      key.className();
      for (const Value& value : key.values()) {
        ++values;
        value.name();
        value.data(scratch);
      }
      return true;
    });
  }
  for (const auto& line : refused) std::printf("refused %s\n", line.c_str());
  std::printf("%zu hives (%zu replayed), %zu keys, %zu values\n", hives, replayed, keys, values);
  EXPECT_GT(hives, 40u);
  EXPECT_GT(replayed, 3u);
  EXPECT_GT(keys, 50000u);  // without the xz tool (under Wine) the packed SYSTEM hives are left out
}

}  // namespace
}  // namespace korvane::formats::regf
