/*
 * Turns event substitution values, a type byte plus raw bytes, into the text Windows shows for
 * them, and reads some of them back as integers or file times. appendValueText handles a non-array
 * value with appendScalar; for an array it lets ArrayItems cut the bytes into items and formats
 * each one with appendScalar. appendScalar chooses a form from the type, and falls back to
 * hexadecimal bytes when the size does not suit that type. Numeric helpers write ASCII into small
 * stack buffers and then widen them into the output, which is either a std::u16string or a
 * TextBuffer filled through reserve and commit. appendUtf16 copies plain runs of UTF-16LE whole,
 * and plainUnits skips them eight units at a time.
 */
#include "formats/evtx/Values.h"

#include <bit>
#include <charconv>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Text.h"
#include "base/TimeConvert.h"

namespace korvane::formats::evtx {
namespace {

// Each byte is widened through unsigned char, so bytes 0x80–0xFF become U+0080–U+00FF and are not
// sign-extended.
void appendAscii(std::u16string& out, const char* text, std::size_t count) {
  const std::size_t at = out.size();
  out.resize(at + count);
  for (std::size_t i = 0; i < count; ++i) out[at + i] = static_cast<unsigned char>(text[i]);
}
// reserve hands back room for `count` units, and commit makes exactly those units part of the
// buffer.
void appendAscii(TextBuffer& out, const char* text, std::size_t count) {
  char16_t* to = out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(text[i]);
  out.commit(count);
}

template <class Out, std::size_t N>
void appendLiteral(Out& out, const char16_t (&text)[N]) {
  // N counts the literal's closing NUL, so it is dropped: u"&amp;" has N = 6 and appends 5 units.
  out.append(text, N - 1);
}

// `count` UTF-16LE characters as they are.
void appendRaw(std::u16string& out, const std::uint8_t* chars, std::size_t count) {
  // The caller must have 2 * count readable bytes at `chars`; on big-endian hosts each unit is
  // built low byte first.
  const std::size_t at = out.size();
  out.resize(at + count);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data() + at, chars, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) out[at + i] = static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
  }
}
void appendRaw(TextBuffer& out, const std::uint8_t* chars, std::size_t count) {
  char16_t* to = out.reserve(count);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, chars, count * 2);
  } else {
    for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
  }
  out.commit(count);
}

template <class Out>
void appendUnsigned(Out& out, std::uint64_t v) {
  // 24 chars hold any 64-bit value: the unsigned maximum has 20 digits, and the signed minimum is
  // 20 chars with its '-'.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  appendAscii(out, buffer, static_cast<std::size_t>(end - buffer));
}

template <class Out>
void appendSigned(Out& out, std::int64_t v) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  appendAscii(out, buffer, static_cast<std::size_t>(end - buffer));
}

template <class Out>
void appendHex(Out& out, std::uint64_t v) {
  // The digits after "0x" come from to_chars in base 16, so they are lower case: 999 gives
  // "0x3e7". The longest result is 18 chars.
  char buffer[24] = {'0', 'x'};
  const auto end = std::to_chars(buffer + 2, buffer + sizeof buffer, v, 16).ptr;
  appendAscii(out, buffer, static_cast<std::size_t>(end - buffer));
}

// Writes the low `width` decimal digits from right to left, padded with zeros; higher digits are
// lost (year 12345 at width 4 gives "2345"). It leaves `p` just past them.
void appendDigits(char*& p, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  p += width;
}

// "2016-07-08T18:12:51.681640600Z": the calendar fields and nine fractional digits.
template <class Out>
void appendTime(Out& out, const SystemTime& t, unsigned fractionTicks) {
  // The longest text is 30 chars. The seven tick digits plus two '0's make nine fractional digits:
  // 6816406 ticks become "681640600".
  char buffer[40];
  char* p = buffer;
  appendDigits(p, t.year, 4);
  *p++ = '-';
  appendDigits(p, t.month, 2);
  *p++ = '-';
  appendDigits(p, t.day, 2);
  *p++ = 'T';
  appendDigits(p, t.hour, 2);
  *p++ = ':';
  appendDigits(p, t.minute, 2);
  *p++ = ':';
  appendDigits(p, t.second, 2);
  *p++ = '.';
  appendDigits(p, fractionTicks, 7);
  *p++ = '0';
  *p++ = '0';
  *p++ = 'Z';
  appendAscii(out, buffer, static_cast<std::size_t>(p - buffer));
}

template <class Out>
void appendFileTime(Out& out, FileTime time) {
  // The remainder below one whole second gives the ticks shown after the decimal point.
  appendTime(out, fileTimeToCalendar(time), static_cast<unsigned>(time % kTicksPerSecond));
}

// Assembles `n` bytes (at most 8) as little endian: E7 03 gives 0x3E7 = 999.
std::uint64_t readLittle(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

template <class Out>
void appendGuid(Out& out, const std::uint8_t* g) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // The braces, 32 digits and 4 dashes fill the 38 chars exactly, so the whole buffer is appended
  // with no terminator.
  char buffer[38];
  char* p = buffer;
  *p++ = '{';
  auto put = [&](std::uint8_t b) {
    *p++ = hex[b >> 4];
    *p++ = hex[b & 15];
  };
  // The first field is four stored bytes in reverse, the next two fields have their two bytes
  // swapped, and the last eight bytes stay in stored order.
  for (int i = 3; i >= 0; --i) put(g[i]);
  *p++ = '-';
  put(g[5]);
  put(g[4]);
  *p++ = '-';
  put(g[7]);
  put(g[6]);
  *p++ = '-';
  put(g[8]);
  put(g[9]);
  *p++ = '-';
  for (int i = 10; i < 16; ++i) put(g[i]);
  *p++ = '}';
  appendAscii(out, buffer, sizeof buffer);
}

// "S-1-5-21-...": revision, the 48-bit big-endian authority (hexadecimal when it needs more than
// 32 bits), then each sub-authority. Answers the SID's size, 0 when it does not fit.
template <class Out>
std::size_t appendSid(Out& out, ByteView bytes) {
  // Byte 1 is the number of sub-authorities. Bytes 01 01 00 00 00 00 00 05 12 00 00 00 give count
  // 1 and authority 5, with sub-authority 18 read little endian: "S-1-5-18". The text is written
  // only after this check passes, so a SID that fails appends nothing.
  const auto count = bytes.u8(1);
  if (!count || *count > 15 || !bytes.has(0, 8 + std::size_t{*count} * 4)) return 0;
  const std::uint8_t* p = bytes.data();
  std::uint64_t authority = 0;
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | p[i];
  appendLiteral(out, u"S-");
  appendUnsigned(out, p[0]);
  out.push_back(u'-');
  // An authority above 32 bits is shown in hexadecimal (through appendHex, so "0x…"); a smaller
  // one is shown in decimal.
  if (authority >> 32) appendHex(out, authority);
  else appendUnsigned(out, authority);
  for (std::size_t i = 0; i < *count; ++i) {
    out.push_back(u'-');
    appendUnsigned(out, readLittle(p + 8 + 4 * i, 4));
  }
  return 8 + std::size_t{*count} * 4;
}

template <class Out, typename F>
void appendReal(Out& out, F value) {
  char buffer[64];
  // to_chars without a format gives the shortest text that reads back to the same value; if it
  // fails, nothing is appended.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec == std::errc()) appendAscii(out, buffer, static_cast<std::size_t>(result.ptr - buffer));
}

template <class Out>
void appendBinary(Out& out, ByteView bytes) {
  static constexpr char16_t hex[] = u"0123456789ABCDEF";
  const std::uint8_t* p = bytes.data();
  char16_t pair[64];
  // Works in chunks of at most 32 bytes (64 hex units) held on the stack, so a value of any length
  // costs one append per chunk. Empty bytes append nothing.
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = 0;
    for (; n < 64 && i < bytes.size(); ++i, n += 2) {
      pair[n] = hex[p[i] >> 4];
      pair[n + 1] = hex[p[i] & 15];
    }
    out.append(pair, n);
  }
}

// The width of one item of a fixed-size type in an array of `total` bytes; 0 means the item has no
// fixed width. For sizeT the width comes from the total: 16 bytes give 8-byte items, 12 bytes give
// 4-byte items.
std::size_t fixedItemSize(std::uint8_t type, std::size_t total) {
  switch (type) {
    case value_type::int8:
    case value_type::uint8: return 1;
    case value_type::int16:
    case value_type::uint16: return 2;
    case value_type::int32:
    case value_type::uint32:
    case value_type::real32:
    case value_type::boolean:
    case value_type::hexInt32: return 4;
    case value_type::int64:
    case value_type::uint64:
    case value_type::real64:
    case value_type::fileTime:
    case value_type::hexInt64:
    case value_type::evtHandle: return 8;
    case value_type::guid:
    case value_type::systemTime: return 16;
    case value_type::sizeT: return total % 8 == 0 ? 8 : 4;
    default: return 0;
  }
}

template <class Out>
void appendEscapedChar(Out& out, char16_t c, Escape escape) {
  // Text escaping covers & < > only; a ' or " breaks out of the switch and is pushed unchanged
  // unless the escaping is for an attribute.
  if (escape != Escape::none) {
    switch (c) {
      case u'&': return appendLiteral(out, u"&amp;");
      case u'<': return appendLiteral(out, u"&lt;");
      case u'>': return appendLiteral(out, u"&gt;");
      case u'\'':
        if (escape == Escape::attribute) return appendLiteral(out, u"&apos;");
        break;
      case u'"':
        if (escape == Escape::attribute) return appendLiteral(out, u"&quot;");
        break;
      default: break;
    }
  }
  out.push_back(c);
}

template <class Out>
void appendScalar(Out& out, const Value& v, Escape escape) {
  const std::uint8_t* p = v.bytes.data();
  const std::size_t n = v.bytes.size();
  // Each fixed-size case formats only when n is exactly its width; otherwise it breaks to the
  // hexadecimal fallback below.
  switch (v.type) {
    case value_type::null: return;
    case value_type::string:
    // n / 2 units, so an odd last byte is ignored.
    case value_type::evtXml: return appendUtf16(out, p, n / 2, escape);
    case value_type::ansiString: {
      // The text stops at the first zero byte. What comes before it is decoded as Windows-1252 and
      // escaped one character at a time.
      std::size_t len = 0;
      while (len < n && p[len] != 0) ++len;
      for (char16_t c : fromWindows1252(std::span(p, len))) appendEscapedChar(out, c, escape);
      return;
    }
    case value_type::int8:
      // Casting to the signed type of the item's width gives a negative reading: FF as int8 prints
      // "-1".
      if (n == 1) return appendSigned(out, static_cast<std::int8_t>(p[0]));
      break;
    case value_type::uint8:
      if (n == 1) return appendUnsigned(out, p[0]);
      break;
    case value_type::int16:
      if (n == 2) return appendSigned(out, static_cast<std::int16_t>(readLittle(p, 2)));
      break;
    case value_type::uint16:
      if (n == 2) return appendUnsigned(out, readLittle(p, 2));
      break;
    case value_type::int32:
      if (n == 4) return appendSigned(out, static_cast<std::int32_t>(readLittle(p, 4)));
      break;
    case value_type::uint32:
      if (n == 4) return appendUnsigned(out, readLittle(p, 4));
      break;
    case value_type::int64:
      if (n == 8) return appendSigned(out, static_cast<std::int64_t>(readLittle(p, 8)));
      break;
    case value_type::uint64:
    case value_type::evtHandle:
      if (n == 8) return appendUnsigned(out, readLittle(p, 8));
      break;
    case value_type::real32:
      if (n == 4) return appendReal(out, std::bit_cast<float>(static_cast<std::uint32_t>(readLittle(p, 4))));
      break;
    case value_type::real64:
      if (n == 8) return appendReal(out, std::bit_cast<double>(readLittle(p, 8)));
      break;
    case value_type::boolean:
      // Any of the four widths is accepted, and any nonzero byte makes the value true.
      if (n == 4 || n == 1 || n == 2 || n == 8) {
        if (readLittle(p, n) != 0) appendLiteral(out, u"true");
        else appendLiteral(out, u"false");
        return;
      }
      break;
    case value_type::binary: return appendBinary(out, v.bytes);
    case value_type::guid:
      if (n == 16) return appendGuid(out, p);
      break;
    case value_type::sizeT:
    case value_type::hexInt32:
    case value_type::hexInt64:
      if (n == 4 || n == 8) return appendHex(out, readLittle(p, n));
      break;
    case value_type::fileTime:
      if (n == 8) return appendFileTime(out, readLittle(p, 8));
      break;
    case value_type::systemTime:
      // The eight 16-bit fields are year, month, day of week, day, hour, minute, second and
      // milliseconds; bytes 4–5, the day of week, go unused. Milliseconds are reduced mod 1000 and
      // multiplied by 10000 to make ticks: 681 gives ".681000000Z".
      if (n == 16) {
        SystemTime t;
        t.year = static_cast<std::uint16_t>(readLittle(p, 2));
        t.month = static_cast<std::uint16_t>(readLittle(p + 2, 2));
        t.day = static_cast<std::uint16_t>(readLittle(p + 6, 2));
        t.hour = static_cast<std::uint16_t>(readLittle(p + 8, 2));
        t.minute = static_cast<std::uint16_t>(readLittle(p + 10, 2));
        t.second = static_cast<std::uint16_t>(readLittle(p + 12, 2));
        const unsigned ms = static_cast<unsigned>(readLittle(p + 14, 2)) % 1000;
        return appendTime(out, t, ms * 10000);
      }
      break;
    case value_type::sid:
      // appendSid answers 0 for a SID that is too short or has over 15 sub-authorities, and that
      // case gets the hexadecimal fallback.
      if (appendSid(out, v.bytes) != 0) return;
      break;
    default: break;
  }
  // A size that does not suit the type, or a type of no known form: its bytes in hexadecimal.
  appendBinary(out, v.bytes);
}

}  // namespace

// Lets callers outside this file reach appendUnsigned, which is kept in the unnamed namespace.
template <class Out>
void appendDecimal(Out& out, std::uint64_t value) {
  appendUnsigned(out, value);
}

// How many of the `count` UTF-16LE units at `chars` come before one appendUtf16 must look at:
// a NUL, or with escaping & < > (and ' " in attributes). Eight units at a time where SSE2 is at
// hand; it may stop short of such a unit, never past one.
static std::size_t plainUnits(const std::uint8_t* chars, std::size_t count, Escape escape) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i amp = _mm_set1_epi16('&'), lt = _mm_set1_epi16('<'), gt = _mm_set1_epi16('>');
  const __m128i apos = _mm_set1_epi16('\''), quot = _mm_set1_epi16('"');
  // Each 16-byte load covers eight units. On a block holding a hit the loop stops with i at that
  // block's start, and appendUtf16 then finds the unit one at a time. Without SSE2 the answer is 0
  // and every unit is examined there.
  for (; i + 8 <= count; i += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + 2 * i));
    __m128i hit = _mm_cmpeq_epi16(v, zero);
    if (escape != Escape::none) {
      hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, amp), _mm_or_si128(_mm_cmpeq_epi16(v, lt), _mm_cmpeq_epi16(v, gt))));
      if (escape == Escape::attribute) hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi16(v, apos), _mm_cmpeq_epi16(v, quot)));
    }
    if (_mm_movemask_epi8(hit) != 0) break;
  }
#else
  (void)chars, (void)count, (void)escape;
#endif
  return i;
}

template <class Out>
void appendUtf16(Out& out, const std::uint8_t* chars, std::size_t count, Escape escape) {
  // The text ends at its first NUL; & < > (and ' " in attributes) are escaped. Runs between them
  // are copied whole.
  std::size_t runStart = 0, i = 0;
  // After plainUnits skips ahead, unit i is examined on its own. An escaped unit flushes the run
  // [runStart, i), then writes its entity, and the next run starts after it. With text escaping,
  // "a<b" gives "a", "&lt;", then "b" from the final flush.
  for (;; ++i) {
    i += plainUnits(chars + 2 * i, count - i, escape);
    if (i >= count) break;
    const std::uint16_t c = static_cast<std::uint16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
    // Units after the first NUL are never output, even when `count` goes past it.
    if (c == 0) break;
    if (escape == Escape::none) continue;
    if (c == '&' || c == '<' || c == '>' || ((c == '\'' || c == '"') && escape == Escape::attribute)) {
      appendRaw(out, chars + 2 * runStart, i - runStart);
      appendEscapedChar(out, static_cast<char16_t>(c), escape);
      runStart = i + 1;
    }
  }
  appendRaw(out, chars + 2 * runStart, i - runStart);
}

// value_ keeps the item type with the array flag removed, so next can set each item's type from it
// directly.
ArrayItems::ArrayItems(const Value& value) : value_(value) {
  single_ = !value.isArray();
  value_.type = value.itemType();
}

// position_ is a byte offset into value_.bytes. A non-array value is given back once, whole.
bool ArrayItems::next(Value& item) {
  const std::size_t n = value_.bytes.size();
  if (single_) {
    if (position_ != 0) return false;
    position_ = 1;
    item = value_;
    return true;
  }
  if (position_ >= n) return false;
  const std::uint8_t* p = value_.bytes.data();
  item.type = value_.type;
  std::size_t size = 0;
  std::size_t skip = 0;
  switch (value_.type) {
    case value_type::string:
    case value_type::evtXml: {
      std::size_t i = position_;
      while (i + 1 < n && (p[i] | p[i + 1]) != 0) i += 2;
      size = i - position_;
      skip = (i + 1 < n) ? 2 : n - i;
      break;
    }
    case value_type::ansiString: {
      std::size_t i = position_;
      while (i < n && p[i] != 0) ++i;
      size = i - position_;
      skip = i < n ? 1 : 0;
      break;
    }
    case value_type::sid: {
      const auto count = value_.bytes.u8(position_ + 1);
      // Without a readable count byte the item takes the rest of the bytes; otherwise the size
      // comes from the count and is clamped to what is left.
      size = count ? 8 + std::size_t{*count} * 4 : n - position_;
      if (size > n - position_) size = n - position_;
      break;
    }
    default: {
      const std::size_t width = fixedItemSize(value_.type, n);
      // An unknown width, or a width past the end, makes the rest one item. Every branch sets size
      // or skip above zero while bytes remain, so each call moves position_ forward and the loop
      // ends.
      size = (width == 0 || width > n - position_) ? n - position_ : width;
      break;
    }
  }
  // size never exceeds n - position_, so sub always succeeds.
  item.bytes = *value_.bytes.sub(position_, size);
  position_ += size + skip;
  return true;
}

template <class Out>
void appendValueText(Out& out, const Value& value, Escape escape) {
  if (!value.isArray()) return appendScalar(out, value, escape);
  ArrayItems items(value);
  Value item;
  bool first = true;
  while (items.next(item)) {
    // Items are joined with ", ", and an array with no bytes appends nothing.
    if (!first) appendLiteral(out, u", ");
    first = false;
    appendScalar(out, item, escape);
  }
}

// The templates are defined only in this file, so these explicit instantiations give the sole
// output types that link: std::u16string and TextBuffer.
template void appendValueText(std::u16string&, const Value&, Escape);
template void appendValueText(TextBuffer&, const Value&, Escape);
template void appendUtf16(std::u16string&, const std::uint8_t*, std::size_t, Escape);
template void appendUtf16(TextBuffer&, const std::uint8_t*, std::size_t, Escape);
template void appendDecimal(std::u16string&, std::uint64_t);
template void appendDecimal(TextBuffer&, std::uint64_t);

std::u16string valueText(const Value& value) {
  std::u16string out;
  // Gives the plain text with no XML escaping.
  appendValueText(out, value, Escape::none);
  return out;
}

std::optional<std::uint64_t> valueAsInteger(const Value& v) {
  const std::size_t n = v.bytes.size();
  const std::uint8_t* p = v.bytes.data();
  switch (v.type) {
    case value_type::int8:
      // Signed narrow types are sign-extended to 64 bits before the unsigned cast: int8 FF gives
      // 0xFFFFFFFFFFFFFFFF.
      if (n == 1) return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(p[0])));
      break;
    case value_type::int16:
      if (n == 2) return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(readLittle(p, 2))));
      break;
    case value_type::int32:
      if (n == 4) return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(readLittle(p, 4))));
      break;
    case value_type::uint8:
    case value_type::uint16:
    case value_type::uint32:
    case value_type::int64:
    case value_type::uint64:
    case value_type::boolean:
    case value_type::sizeT:
    case value_type::hexInt32:
    case value_type::hexInt64:
      // These types are read zero-extended at any width of 1, 2, 4 or 8 bytes, whatever their
      // nominal size.
      if (n == 1 || n == 2 || n == 4 || n == 8) return readLittle(p, n);
      break;
    case value_type::string: {
      // Numbers written as text (decimal, or hexadecimal after "0x").
      auto at = [&](std::size_t k) -> int { return 2 * k + 1 < n && p[2 * k + 1] == 0 ? p[2 * k] : -1; };
      std::uint64_t number = 0;
      std::size_t k = 0;
      // "0x" with no hex digit after it, as in "0xZ", gives nothing and does not fall back to
      // reading "0" as decimal. Reading stops at the first non-digit, so "12ab" gives 12. Unsigned
      // arithmetic makes a number longer than 64 bits wrap modulo 2^64.
      if (at(0) == '0' && (at(1) == 'x' || at(1) == 'X')) {
        for (k = 2;; ++k) {
          const int c = at(k);
          const int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
          if (digit < 0) break;
          number = number * 16 + static_cast<std::uint64_t>(digit);
        }
        if (k > 2) return number;
        break;
      }
      for (; at(k) >= '0' && at(k) <= '9'; ++k) number = number * 10 + static_cast<std::uint64_t>(at(k) - '0');
      if (k > 0) return number;
      break;
    }
    default: break;
  }
  return std::nullopt;
}

std::optional<FileTime> valueAsFileTime(const Value& v) {
  // Unlike appendScalar, milliseconds are passed whole to fileTimeOfCalendar and are not reduced
  // mod 1000.
  if (v.type == value_type::fileTime && v.bytes.size() == 8) return readLittle(v.bytes.data(), 8);
  if (v.type == value_type::systemTime && v.bytes.size() == 16) {
    const std::uint8_t* p = v.bytes.data();
    SystemTime t;
    t.year = static_cast<std::uint16_t>(readLittle(p, 2));
    t.month = static_cast<std::uint16_t>(readLittle(p + 2, 2));
    t.day = static_cast<std::uint16_t>(readLittle(p + 6, 2));
    t.hour = static_cast<std::uint16_t>(readLittle(p + 8, 2));
    t.minute = static_cast<std::uint16_t>(readLittle(p + 10, 2));
    t.second = static_cast<std::uint16_t>(readLittle(p + 12, 2));
    t.milliseconds = static_cast<std::uint16_t>(readLittle(p + 14, 2));
    return fileTimeOfCalendar(t);
  }
  return std::nullopt;
}

}  // namespace korvane::formats::evtx
