// libFuzzer target for the hive reader and the log replay. The input is read as a hive and
// walked whole; it is also cut in two, the second part replayed as a log over the first.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/regf/Hive.h"
#include "formats/regf/TransactionLog.h"

namespace {

using namespace korvane::formats;
using namespace korvane::formats::regf;

void readAll(Bytes bytes) {
  const auto hive = Hive::open(bytes);
  if (!hive) return;
  std::vector<std::uint8_t> scratch;
  walkKeys(hive->root(), [&](const Key& key, std::u16string_view) {
    key.className();
    for (const Value& value : key.values()) {
      value.name();
      value.dataIntact();
      value.data(scratch);
    }
    return true;
  });
  hive->root().openPath(u"a\\b\\c");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(data, size);
  readAll(input);
  if (size > 1024) {
    const std::size_t cut = (size / 2) & ~std::size_t{511};
    const Bytes logs[] = {Bytes(), input.subspan(cut), input.subspan(cut)};
    if (const auto recovered = replayTransactionLogs(input.first(cut), logs)) readAll(recovered->bytes);
  }
  return 0;
}
