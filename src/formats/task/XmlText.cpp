/*
 * Turns the raw bytes of a task file into UTF-16 text. A byte-order mark selects little- or
 * big-endian UTF-16, or UTF-8. Without a mark, a '<' followed by a zero byte (3C 00) means
 * UTF-16LE, and anything else is read as UTF-8.
 */
#include "formats/task/XmlText.h"

#include <string_view>

#include "base/Text.h"

namespace korvane::formats::task {
namespace {

std::u16string utf16(ByteView bytes, std::size_t from, bool bigEndian) {
  std::u16string text;
  text.reserve((bytes.size() - from) / 2);
  // An odd trailing byte is dropped, because the loop stops when fewer than two bytes remain.
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2) {
    const std::uint8_t a = bytes.data()[i], b = bytes.data()[i + 1];
    text += static_cast<char16_t>(bigEndian ? (a << 8) | b : a | (b << 8));
  }
  return text;
}

}  // namespace

std::u16string decodeXmlText(ByteView bytes) {
  const std::uint8_t utf16le[] = {0xFF, 0xFE};
  const std::uint8_t utf16be[] = {0xFE, 0xFF};
  const std::uint8_t utf8[] = {0xEF, 0xBB, 0xBF};
  if (bytes.matches(0, utf16le)) return utf16(bytes, 2, false);
  if (bytes.matches(0, utf16be)) return utf16(bytes, 2, true);
  if (bytes.matches(0, utf8)) bytes = bytes.from(3);
  else if (bytes.size() >= 2 && bytes.data()[0] == '<' && bytes.data()[1] == 0) return utf16(bytes, 0, false);
  return fromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace korvane::formats::task
