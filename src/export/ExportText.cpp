/*
 * Turns cell and title texts into the pieces the export formats write: HTML and XML escaping,
 * comma-delimited cells, XML element names, hexadecimal colours, gradient colours, fixed-width and
 * padded fields, and the progress text. The three escapers share appendReplacing. It copies runs
 * of characters that a predicate passes, and hands each other character to a replacer that appends
 * its substitute and returns where to resume. Every append function adds only to the end of `out`,
 * and each returning variant runs one over a fresh string.
 */
#include "export/ExportText.h"

#include <algorithm>
#include <cmath>

#include "base/Text.h"

namespace korvane::exporting {
namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool isXmlNameCharacter(char16_t c) {
  if (c >= 0x80) return true;  // letters of other scripts; the built-in titles are ASCII
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'-' || c == u'.';
}

// A name may not begin with a digit, '-' or '.', so xmlTagName puts '_' in front of such a name:
// "2nd" gives "_2nd".
bool startsXmlName(char16_t c) { return isXmlNameCharacter(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.'; }

// Each text goes to `out` in runs between the characters that need a replacement, not one
// character at a time: cells are long and mostly plain.
template <typename IsPlain, typename Replace>
void appendReplacing(std::u16string& out, std::u16string_view text, IsPlain isPlain, Replace replace) {
  // `replace` gets the index of a character the predicate refused and must return an index past
  // it, or the loop never ends; the replacers here return i + 1, or i + 2 for a kept surrogate
  // pair.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && isPlain(text[i])) ++i;
    out.append(text.data() + start, i - start);
    if (i < text.size()) i = replace(out, text, i);
  }
}

// "<", ">", '"' and "&" as entities; false for any other character.
bool appendEntity(std::u16string& out, char16_t c) {
  switch (c) {
    case u'<': out += u"&lt;"; return true;
    case u'>': out += u"&gt;"; return true;
    case u'"': out += u"&quot;"; return true;
    case u'&': out += u"&amp;"; return true;
    default: return false;
  }
}

}  // namespace

void appendHtmlEscaped(std::u16string& out, std::u16string_view text) {
  // Every character that needs an entity or a <br> lies at or below '>' (U+003E), so the first
  // test passes most characters with one comparison.
  appendReplacing(
      out, text, [](char16_t c) { return c > u'>' || (c != u'<' && c != u'>' && c != u'"' && c != u'&' && c != u'\n'); },
      [](std::u16string& to, std::u16string_view t, std::size_t i) {
        if (!appendEntity(to, t[i])) to += u"<br>";  // the line feed
        return i + 1;
      });
}

void appendXmlEscaped(std::u16string& out, std::u16string_view text) {
  appendReplacing(
      out, text,
      [](char16_t c) {
        // Above '>' a character passes unless it is a surrogate (U+D800 to U+DFFF), U+FFFE or
        // U+FFFF; those go to the replacer, which keeps only whole pairs.
        if (c > u'>') return c < 0xD800 || (c >= 0xE000 && c < 0xFFFE);
        // Below U+0020 only tab, line feed and carriage return pass; the other controls reach the
        // replacer and are dropped.
        return (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r') && c != u'<' && c != u'>' && c != u'"' &&
               c != u'&';
      },
      [](std::u16string& to, std::u16string_view t, std::size_t i) {
        const char16_t c = t[i];
        if (appendEntity(to, c)) return i + 1;
        // A surrogate pair is kept; an unpaired surrogate, U+FFFE, U+FFFF and the controls XML
        // 1.0 does not allow are left out.
        if (isHighSurrogate(c) && i + 1 < t.size() && isLowSurrogate(t[i + 1])) {
          to.append(t.data() + i, 2);
          return i + 2;
        }
        return i + 1;
      });
}

void appendCsvCell(std::u16string& out, std::u16string_view text) {
  // One pass over the cell (all four characters sort at or below ',').
  const auto needsQuotes = [](char16_t c) { return c <= u',' && (c == u',' || c == u'"' || c == u'\r' || c == u'\n'); };
  // The cell a"b is written as "a""b", a,b as "a,b", and ab as ab with no quotes.
  if (std::none_of(text.begin(), text.end(), needsQuotes)) {
    out += text;
    return;
  }
  out += u'"';
  appendReplacing(
      out, text, [](char16_t c) { return c != u'"'; },
      [](std::u16string& to, std::u16string_view, std::size_t i) {
        to += u"\"\"";
        return i + 1;
      });
  out += u'"';
}

std::u16string xmlTagName(std::u16string_view title) {
  std::u16string name;
  // One more than the title, for the '_' that may be put in front.
  name.reserve(title.size() + 1);
  for (char16_t c : title) {
    if (c == u' ' || c == u'\\' || c == u'/' || c == u'(' || c == u')' || !isXmlNameCharacter(c))
      name += u'_';
    else
      name += foldAscii(c);
  }
  // Checked on the replaced text, so a title starting with "(" already begins with '_' and gets no
  // second one.
  if (name.empty() || !startsXmlName(name.front())) name.insert(name.begin(), u'_');
  return name;
}

std::u16string colorText(Color color) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text;
  // Low byte first: 0x0000FF gives "FF0000".
  for (int shift : {0, 8, 16}) {
    const unsigned byte = (color >> shift) & 0xFF;
    text += digits[byte >> 4];
    text += digits[byte & 0xF];
  }
  return text;
}

Color gradient(double position, double span, std::span<const Color> table) {
  if (table.empty()) return 0xFFFFFF;
  const std::size_t n = table.size();
  if (n == 1) return table[0];
  // A zero span puts every position at the first colour.
  const double t = span != 0 ? position / span : 0.0;
  const double x = static_cast<double>(n - 1) * t;
  std::size_t i = 0;
  // A negative x keeps i at 0; capping i at n - 2 keeps table[i + 1] inside the table, and at
  // position == span it gives i = n - 2 and f = 1, the last colour exactly.
  if (x > 0) i = static_cast<std::size_t>(std::trunc(x));
  if (i > n - 2) i = n - 2;
  const double f = x - static_cast<double>(i);
  Color result = 0;
  for (int shift : {0, 8, 16}) {
    const double a = (table[i] >> shift) & 0xFF;
    const double b = (table[i + 1] >> shift) & 0xFF;
    // Three colours, position 3 of span 4: t 0.75, x 1.5, i 1, f 0.5; a channel going from 0x00 to
    // 0xFF gives 127.5, truncated to 127 (0x7F).
    const long value = static_cast<long>(a + (b - a) * f);
    result |= static_cast<Color>(value & 0xFF) << shift;
  }
  return result;
}

void appendFixedWidth(std::u16string& out, std::u16string_view text, std::size_t width) {
  std::u16string_view field = text.substr(0, width);
  // Width 3 over "ab" plus a surrogate pair: the cut ends on the high surrogate, which is removed,
  // and one space pads the field back to 3 characters.
  if (text.size() > width && width > 0 && isHighSurrogate(field.back())) field.remove_suffix(1);
  out += field;
  out.append(width - field.size(), u' ');
}

std::u16string fixedWidth(std::u16string_view text, std::size_t width) {
  std::u16string field;
  appendFixedWidth(field, text, width);
  return field;
}

void appendPaddedRight(std::u16string& out, std::u16string_view text, std::size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), u' ');
}

std::u16string paddedRight(std::u16string_view text, std::size_t width) {
  std::u16string field;
  appendPaddedRight(field, text, width);
  return field;
}

std::u16string formatCount(std::u16string_view format, long long count) {
  constexpr std::size_t kLimit = 255;
  std::u16string text;
  // The limit is checked before each format character, so a number appended near the limit can
  // pass 255 characters; the resize below trims it.
  for (std::size_t i = 0; i < format.size() && text.size() < kLimit; ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      const char16_t next = format[i + 1];
      // "Loading... %d" with 42 gives "Loading... 42". A '%' followed by any other character, or
      // last in the format, is copied as it is.
      if (next == u'd' || next == u'i' || next == u'u') {
        text += fromAscii(std::to_string(count));
        ++i;
        continue;
      }
      if (next == u'%') {
        text += u'%';
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  if (text.size() > kLimit) text.resize(kLimit);
  return text;
}

}  // namespace korvane::exporting
