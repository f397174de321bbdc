// Initialisation files (configuration and language files): any bytes are read and rewritten
// without fault, and a value written is read back as written.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/ProfileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::profile;
  const std::span<const std::uint8_t> file(data, size);
  std::u16string value;
  for (std::u16string_view section : {u"General", u"strings", u""})
    for (std::u16string_view key : {u"Columns", u"1001", u"rtl", u""}) findValue(file, section, key, value);

  const std::u16string_view written = u"a \"quoted\" value";
  const std::string rewritten = withValue(file, u"General", u"Key", &written);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(rewritten.data()), rewritten.size());
  std::u16string readBack;
  if (!findValue(bytes, u"general", u"KEY", readBack) || readBack != written) {
    // Only a file in the ANSI code page may lose characters; this value has none to lose.
    std::abort();
  }
  const std::string removed = withValue(bytes, u"General", u"Key", nullptr);
  (void)removed;
  return 0;
}
