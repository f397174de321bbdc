// Rendered event XML: any bytes as UTF-16 text, read as one event.

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/eventxml/EventXmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::formats::eventxml;
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  EventXmlRecord record;
  parseEventXml(text, record);
  (void)record.dataValue(u"SSID");
  return 0;
}
