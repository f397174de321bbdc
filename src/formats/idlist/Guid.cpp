/*
 * Converts between a GUID's 16 stored bytes and its braced text. kTextOrder maps each text digit
 * pair to the byte it is stored in, so read copies bytes unchanged, parse fills bytes through the
 * table and text reads them back through it.
 */
#include "formats/idlist/Guid.h"

#include "base/Text.h"

namespace korvane::formats::idlist {
namespace {

// Stored byte order of each text digit pair: the first three fields are little endian.
constexpr std::array<int, 16> kTextOrder{3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// Returns -1 for any non-hex char, which makes parse reject the text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Guid> Guid::read(ByteView view, std::size_t offset) {
  if (!view.has(offset, 16)) return std::nullopt;
  Guid guid;
  for (std::size_t i = 0; i < 16; ++i) guid.bytes[i] = view.data()[offset + i];
  return guid;
}

std::optional<Guid> Guid::parse(std::string_view text) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  Guid guid;
  std::size_t position = 1;
  for (std::size_t i = 0; i < 16; ++i) {
    // Text positions 9, 14, 19 and 24 must hold dashes; each digit pair starts right after them.
    if (position == 9 || position == 14 || position == 19 || position == 24) {
      if (text[position] != '-') return std::nullopt;
      ++position;
    }
    const int high = hexValue(text[position]);
    const int low = hexValue(text[position + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first text pair goes to byte 3: "{20D04FE0-…" stores E0 4F D0 20 in bytes 0 to 3.
    guid.bytes[kTextOrder[i]] = static_cast<std::uint8_t>(high * 16 + low);
    position += 2;
  }
  return guid;
}

std::string Guid::text() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "{";
  for (std::size_t i = 0; i < 16; ++i) {
    // A dash goes before digit pairs 4, 6, 8 and 10, giving the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    const std::uint8_t b = bytes[kTextOrder[i]];
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  out += '}';
  return out;
}

std::u16string Guid::text16() const { return fromAscii(text()); }

}  // namespace korvane::formats::idlist
