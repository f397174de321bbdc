/*
 * Implements the text helpers. Comparisons fold each unit with foldAscii and then compare units by
 * value. Conversions between UTF-16, UTF-8 and Windows-1252 build their output in one pass, and
 * toUtf8 reuses writeUtf8 over a worst-case buffer. Bad input is replaced, not refused: U+FFFD for
 * bad UTF-8, and '?' for characters Windows-1252 lacks.
 */
#include "base/Text.h"

#include <algorithm>
#include <array>

#include "base/Utf8Writing.h"

namespace korvane {

int compareNoCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Folding maps to lower case, so "_" (0x5F) sorts before "Z", which compares as 'z' (0x7A).
    const char16_t x = foldAscii(a[i]), y = foldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // When the texts are equal up to the shorter length, the shorter sorts first: "ab" comes before
  // "ABC".
  return a.size() < b.size() ? -1 : 1;
}

int compareNoCaseN(std::u16string_view a, std::u16string_view b, std::size_t n) {
  return compareNoCase(a.substr(0, std::min(n, a.size())), b.substr(0, std::min(n, b.size())));
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool endsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && compareNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

std::string toUtf8(std::u16string_view text) {
  // Three bytes per unit covers every case, since a surrogate pair is two units and four bytes.
  std::string out(maxUtf8Size(text.size()), '\0');
  out.resize(static_cast<std::size_t>(writeUtf8(out.data(), text) - out.data()));
  return out;
}

char* writeUtf8(char* out, std::u16string_view text) {
  const char16_t* in = text.data();
  const char16_t* const end = in + text.size();
  while (in != end) {
    utf8_writing::copyPlain<utf8_writing::Plain::utf8>(in, end, out);
    if (in == end) break;
    const std::uint32_t c = *in++;
    if (c < 0x80) *out++ = static_cast<char>(c);
    else utf8_writing::writeNonAscii(c, in, end, out);
  }
  return out;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  // UTF-8 never yields more UTF-16 units than it has bytes, so this one reservation is enough.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    std::uint32_t c = 0xFFFD;
    // On a bad lead byte or a missing continuation byte, only one byte is consumed, and decoding
    // resumes at the next byte.
    std::size_t len = 1;
    auto cont = [&](std::size_t k) {
      return i + k < text.size() && (static_cast<std::uint8_t>(text[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[i + k]) & 0x3F); };
    if (b0 < 0x80) {
      c = b0;
    } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
      c = ((b0 & 0x1Fu) << 6) | bits(1);
      len = 2;
      // Overlong forms are replaced but still consume their whole length, giving one U+FFFD for
      // the sequence.
      if (c < 0x80) c = 0xFFFD;
    } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      c = ((b0 & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
      len = 3;
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      c = ((b0 & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    }
    if (c >= 0x10000) {
      // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and
      // then 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}

std::u16string fromAscii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

namespace {
// Windows-1252 bytes 0x80-0x9F.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}  // namespace

std::u16string fromWindows1252(std::span<const std::uint8_t> bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::uint8_t b : bytes) out += (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : char16_t(b);
  return out;
}

std::string toWindows1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    // These units are written as the byte of the same value; any other unit is searched for in the
    // 0x80-0x9F table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char mapped = '?';
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
      if (kCp1252High[i] == c) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

std::u16string_view untilNul(std::u16string_view text) {
  const auto nul = text.find(u'\0');
  return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

}  // namespace korvane
