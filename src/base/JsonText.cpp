/*
 * Writes JSON string literals by escaping one code unit at a time. Same-width text is copied unit
 * by unit, while UTF-16 to UTF-8 goes through the utf8_writing helpers, with escapes for units
 * below 0x80. The append functions size their output for the worst case, write straight into it
 * and then shrink it.
 */
#include "base/JsonText.h"

#include <cstdint>
#include <type_traits>

#include "base/Utf8Writing.h"

namespace korvane {
namespace {

// One unit below 0x80 as the literal holds it; any other unit of the same width as it is.
template <typename Char>
Char* writeEscaped(Char* out, std::uint32_t code) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (code) {
    case '"': *out++ = Char('\\'), *out++ = Char('"'); break;
    case '\\': *out++ = Char('\\'), *out++ = Char('\\'); break;
    case '\n': *out++ = Char('\\'), *out++ = Char('n'); break;
    case '\r': *out++ = Char('\\'), *out++ = Char('r'); break;
    case '\t': *out++ = Char('\\'), *out++ = Char('t'); break;
    default:
      if (code < 0x20) {
        for (const char e : {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]}) *out++ = Char(e);
      } else {
        *out++ = Char(code);
      }
  }
  return out;
}

template <typename Char>
Char* writeSameWidth(Char* out, std::basic_string_view<Char> text) {
  *out++ = Char('"');
  // The unsigned cast keeps bytes from 0x80 up above 0x20, so they take the plain copy instead of
  // the control branch.
  for (const Char c : text) out = writeEscaped(out, static_cast<std::make_unsigned_t<Char>>(c));
  *out++ = Char('"');
  return out;
}

template <typename Char, typename Text, typename Write>
void appendWith(std::basic_string<Char>& out, Text text, Write write) {
  const std::size_t start = out.size();
  // Grows by the worst case first, then cuts back to the end pointer the writer answers. For
  // example, "ab" grows the string by 14 and keeps 4.
  out.resize(start + maxJsonStringSize(text.size()));
  out.resize(static_cast<std::size_t>(write(out.data() + start, text) - out.data()));
}

}  // namespace

char* writeJsonString(char* out, std::string_view utf8) { return writeSameWidth(out, utf8); }

char* writeJsonString(char* out, std::u16string_view text) {
  const char16_t* in = text.data();
  const char16_t* const end = in + text.size();
  *out++ = '"';
  while (in != end) {
    utf8_writing::copyPlain<utf8_writing::Plain::json>(in, end, out);
    if (in == end) break;
    std::uint32_t c = *in++;
    if (c < 0x80) {
      out = writeEscaped(out, c);
      continue;
    }
    // It receives `in` and `end` too, so it can take the second unit of a surrogate pair.
    utf8_writing::writeNonAscii(c, in, end, out);  // as toUtf8 writes it
  }
  *out++ = '"';
  return out;
}

void appendJsonString(std::u16string& out, std::u16string_view text) {
  appendWith(out, text, [](char16_t* at, std::u16string_view t) { return writeSameWidth(at, t); });
}
void appendJsonString(std::string& out, std::string_view utf8) {
  appendWith(out, utf8, [](char* at, std::string_view t) { return writeSameWidth(at, t); });
}
void appendJsonString(std::string& out, std::u16string_view text) {
  appendWith(out, text, [](char* at, std::u16string_view t) { return writeJsonString(at, t); });
}

}  // namespace korvane
