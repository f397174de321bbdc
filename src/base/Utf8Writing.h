#pragma once
// The shared inner loop of the UTF-16 to UTF-8 writers (base/Text, base/JsonText). The texts
// they carry (event XML, paths, names) are nearly all ASCII, so runs of plain ASCII are narrowed
// sixteen units at a time where the processor has SSE2 (every x86-64; the i686 build, made
// without SSE2, takes the units one by one); any other character is encoded on its own.

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane::utf8_writing {

// Which units count as plain: below U+0080, and for JSON also neither a control below U+0020
// nor '"' nor '\'.
enum class Plain { utf8, json };

// Narrows the plain units from `in` up to the first unit that is not plain or until fewer
// than sixteen units remain, and advances `in` and `out` past them. Up to sixteen bytes at
// `out` may be written beyond the units copied, so `out` must have room for sixteen bytes
// whenever sixteen units remain (every writer here reserves three or more bytes a unit).
template <Plain kind>
inline void copyPlain(const char16_t*& in, const char16_t* end, char*& out) {
#if defined(__SSE2__)
  const __m128i above = _mm_set1_epi16(0x7F);
  const __m128i below = _mm_set1_epi16(kind == Plain::json ? 0x20 : 0);
  const __m128i quote = _mm_set1_epi16('"');
  const __m128i backslash = _mm_set1_epi16('\\');
  // Signed compares: a unit from U+8000 up is negative and so falls below `below`.
  auto notPlain = [&](__m128i units) {
    __m128i bad = _mm_or_si128(_mm_cmpgt_epi16(units, above), _mm_cmplt_epi16(units, below));
    if constexpr (kind == Plain::json)
      bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(units, quote), _mm_cmpeq_epi16(units, backslash)));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(bad));
  };
  while (end - in >= 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const std::uint32_t mask = notPlain(low) | (notPlain(high) << 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    if (mask != 0) {
      const int plain = std::countr_zero(mask) / 2;  // two mask bits a unit
      in += plain;
      out += plain;
      return;
    }
    in += 16;
    out += 16;
  }
#else
  (void)in, (void)end, (void)out;
#endif
}

// Writes the character that starts with unit `c` (from U+0080 up; `in` is just past it) and
// advances `in` past a low surrogate that pairs with it. An unpaired surrogate becomes U+FFFD.
// At most three bytes a unit.
inline void writeNonAscii(std::uint32_t c, const char16_t*& in, const char16_t* end, char*& out) {
  if (c >= 0xD800 && c <= 0xDBFF && in != end && *in >= 0xDC00 && *in <= 0xDFFF) {
    c = 0x10000 + ((c - 0xD800) << 10) + (*in++ - 0xDC00u);
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    c = 0xFFFD;
  }
  if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  }
  *out++ = static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace korvane::utf8_writing
