#include "export/ExportText.h"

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

bool startsXmlName(char16_t c) { return isXmlNameCharacter(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.'; }

}  // namespace

void appendHtmlEscaped(std::u16string& out, std::u16string_view text) {
  for (char16_t c : text) {
    switch (c) {
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      case u'&': out += u"&amp;"; break;
      case u'\n': out += u"<br>"; break;
      default: out += c;
    }
  }
}

void appendXmlEscaped(std::u16string& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'<': out += u"&lt;"; continue;
      case u'>': out += u"&gt;"; continue;
      case u'"': out += u"&quot;"; continue;
      case u'&': out += u"&amp;"; continue;
      default: break;
    }
    if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') continue;
    if (c == 0xFFFE || c == 0xFFFF) continue;
    if (isHighSurrogate(c)) {
      if (i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
        out += c;
        out += text[++i];
      }
      continue;
    }
    if (isLowSurrogate(c)) continue;
    out += c;
  }
}

void appendCsvCell(std::u16string& out, std::u16string_view text) {
  if (text.find_first_of(u",\"\r\n") == std::u16string_view::npos) {
    out += text;
    return;
  }
  out += u'"';
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

std::u16string xmlTagName(std::u16string_view title) {
  std::u16string name;
  name.reserve(title.size() + 1);
  for (char16_t c : title) {
    if (c == u' ' || c == u'\\' || c == u'/' || c == u'(' || c == u')' || !isXmlNameCharacter(c))
      name += u'_';
    else
      name += foldAscii(c);
  }
  if (name.empty() || !startsXmlName(name.front())) name.insert(name.begin(), u'_');
  return name;
}

std::u16string colorText(Color color) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  std::u16string text;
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
  const double t = span != 0 ? position / span : 0.0;
  const double x = static_cast<double>(n - 1) * t;
  std::size_t i = 0;
  if (x > 0) i = static_cast<std::size_t>(std::trunc(x));
  if (i > n - 2) i = n - 2;
  const double f = x - static_cast<double>(i);
  Color result = 0;
  for (int shift : {0, 8, 16}) {
    const double a = (table[i] >> shift) & 0xFF;
    const double b = (table[i + 1] >> shift) & 0xFF;
    const long value = static_cast<long>(a + (b - a) * f);
    result |= static_cast<Color>(value & 0xFF) << shift;
  }
  return result;
}

std::u16string fixedWidth(std::u16string_view text, std::size_t width) {
  std::u16string field(text.substr(0, width));
  if (text.size() > width && width > 0 && isHighSurrogate(field.back())) field.pop_back();
  field.resize(width, u' ');
  return field;
}

std::u16string paddedRight(std::u16string_view text, std::size_t width) {
  std::u16string field(text);
  if (field.size() < width) field.resize(width, u' ');
  return field;
}

std::u16string formatCount(std::u16string_view format, long long count) {
  constexpr std::size_t kLimit = 255;
  std::u16string text;
  for (std::size_t i = 0; i < format.size() && text.size() < kLimit; ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      const char16_t next = format[i + 1];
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
