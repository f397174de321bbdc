/*
 * Implements ByteWriter's little-endian appends and patches, each built up from single bytes and
 * 16-bit halves, along with free helpers for CRC-32 and for GUID and SID bytes from text. Appends
 * grow the buffer. The put functions overwrite bytes already there through vector::at, so a patch
 * past the end throws std::out_of_range instead of growing it. sidFromText builds its result with
 * a ByteWriter.
 */
#include "testlib/writers/Bytes.h"

#include <charconv>
#include <stdexcept>

#include "base/Text.h"

namespace korvane::testing {

ByteWriter& ByteWriter::u8(std::uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

ByteWriter& ByteWriter::u16(std::uint16_t value) {
  bytes_.push_back(static_cast<std::uint8_t>(value));
  bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
  return *this;
}

ByteWriter& ByteWriter::u32(std::uint32_t value) {
  // Low half first, so 0x11223344 becomes 44 33 22 11.
  u16(static_cast<std::uint16_t>(value));
  return u16(static_cast<std::uint16_t>(value >> 16));
}

ByteWriter& ByteWriter::u64(std::uint64_t value) {
  u32(static_cast<std::uint32_t>(value));
  return u32(static_cast<std::uint32_t>(value >> 32));
}

ByteWriter& ByteWriter::raw(std::span<const std::uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return *this;
}

ByteWriter& ByteWriter::raw(std::string_view ascii) {
  bytes_.insert(bytes_.end(), ascii.begin(), ascii.end());
  return *this;
}

ByteWriter& ByteWriter::utf16(std::u16string_view text, bool terminate) {
  // Writes code units as they are, so surrogate pairs pass through unchanged.
  for (const char16_t c : text) u16(c);
  if (terminate) u16(0);
  return *this;
}

ByteWriter& ByteWriter::zeros(std::size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

ByteWriter& ByteWriter::align(std::size_t alignment) {
  while (bytes_.size() % alignment != 0) bytes_.push_back(0);
  return *this;
}

void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes.at(at) = static_cast<std::uint8_t>(value);
  bytes.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, static_cast<std::uint16_t>(value));
  put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void put64(Bytes& bytes, std::size_t at, std::uint64_t value) {
  put32(bytes, at, static_cast<std::uint32_t>(value));
  put32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

void ByteWriter::put16(std::size_t at, std::uint16_t value) { testing::put16(bytes_, at, value); }
void ByteWriter::put32(std::size_t at, std::uint32_t value) { testing::put32(bytes_, at, value); }
void ByteWriter::put64(std::size_t at, std::uint64_t value) { testing::put64(bytes_, at, value); }

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t previous) {
  // The reflected table is built once, on the first call.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
      t[i] = c;
    }
    return t;
  }();
  // Inverting `previous` undoes the earlier final inversion, so crc32(b, crc32(a)) equals the CRC
  // of a followed by b.
  std::uint32_t crc = ~previous;
  for (const std::uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

namespace {

std::uint64_t hexNumber(std::string_view text) {
  std::uint64_t value = 0;
  // Base 16 without "0x" or sign; the checks reject empty text, overflow and trailing characters.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    throw std::invalid_argument("not a hexadecimal number: " + std::string(text));
  return value;
}

}  // namespace

GuidBytes guidFromText(std::string_view text) {
  // Braces are stripped only when both are present around 36 characters.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    throw std::invalid_argument("not a GUID: " + std::string(text));
  GuidBytes guid{};
  const std::uint64_t first = hexNumber(text.substr(0, 8));
  const std::uint64_t second = hexNumber(text.substr(9, 4));
  const std::uint64_t third = hexNumber(text.substr(14, 4));
  // The first group is stored low byte first, so "00112233" becomes 33 22 11 00.
  for (int i = 0; i < 4; ++i) guid[i] = static_cast<std::uint8_t>(first >> (8 * i));
  for (int i = 0; i < 2; ++i) guid[4 + i] = static_cast<std::uint8_t>(second >> (8 * i));
  for (int i = 0; i < 2; ++i) guid[6 + i] = static_cast<std::uint8_t>(third >> (8 * i));
  // The last two groups join into 16 hex digits, and each pair becomes one byte in written order:
  // "8899-AABB..." gives 88 99 AA BB.
  const std::string tail = std::string(text.substr(19, 4)) + std::string(text.substr(24, 12));
  for (int i = 0; i < 8; ++i) guid[8 + i] = static_cast<std::uint8_t>(hexNumber(std::string_view(tail).substr(2 * i, 2)));
  return guid;
}

Bytes sidFromText(std::string_view text) {
  if (text.size() < 4 || (text.substr(0, 2) != "S-" && text.substr(0, 2) != "s-"))
    throw std::invalid_argument("not a SID: " + std::string(text));
  std::vector<std::uint64_t> parts;
  std::size_t at = 2;
  // Running while at <= size leaves an empty last field after a trailing dash, which from_chars
  // rejects. "S-1-5" splits into 1 and 5.
  while (at <= text.size()) {
    const std::size_t dash = std::min(text.find('-', at), text.size());
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + dash, value, 10);
    if (error != std::errc() || end != text.data() + dash) throw std::invalid_argument("not a SID: " + std::string(text));
    parts.push_back(value);
    at = dash + 1;
  }
  // Needs a revision up to 255 and an authority, and allows at most 15 subauthorities.
  if (parts.size() < 2 || parts.size() > 17 || parts[0] > 255) throw std::invalid_argument("not a SID: " + std::string(text));
  ByteWriter sid;
  sid.u8(static_cast<std::uint8_t>(parts[0])).u8(static_cast<std::uint8_t>(parts.size() - 2));
  for (int i = 5; i >= 0; --i) sid.u8(static_cast<std::uint8_t>(parts[1] >> (8 * i)));  // big-endian authority
  // "S-1-5-32-544" gives 01 02, then 00 00 00 00 00 05, then 20 00 00 00 and 20 02 00 00.
  for (std::size_t i = 2; i < parts.size(); ++i) sid.u32(static_cast<std::uint32_t>(parts[i]));
  return sid.take();
}

std::u16string u16(std::string_view utf8) { return fromUtf8(utf8); }

}  // namespace korvane::testing
