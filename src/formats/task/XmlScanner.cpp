/*
 * Scans a UTF-16 XML document once, front to back, and feeds an XmlHandler with entity-decoded
 * text runs, raw CDATA contents, and start and end element names stripped of namespace prefixes.
 * Comments, processing instructions and declarations are skipped, and attributes are only stepped
 * over, with quotes respected. The scan returns false at the first construct whose closing
 * delimiter never comes, after the handler has already seen everything before it.
 */
#include "formats/task/XmlScanner.h"

#include <cstdint>

namespace korvane::formats::task {
namespace {

constexpr std::u16string_view kSpaces = u" \t\r\n";

bool startsWith(std::u16string_view text, std::size_t at, std::u16string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// The name without its namespace prefix.
std::u16string_view localName(std::u16string_view name) {
  // Uses the last colon, so "a:b:Task" gives "Task".
  const auto colon = name.rfind(u':');
  return colon == std::u16string_view::npos ? name : name.substr(colon + 1);
}

// The end of a tag starting at `at` ('<'): the position of its '>' outside quoted attribute
// values, or npos.
std::size_t tagEnd(std::u16string_view document, std::size_t at) {
  char16_t quote = 0;
  for (std::size_t i = at + 1; i < document.size(); ++i) {
    const char16_t c = document[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return i;
    }
  }
  return std::u16string_view::npos;
}

// The end ('>') of a document type declaration, which may hold an internal subset in brackets.
std::size_t doctypeEnd(std::u16string_view document, std::size_t at) {
  // A '>' ends the declaration only outside quotes and brackets, so an internal subset holding its
  // own tags is passed over whole; a stray ']' at depth zero is ignored.
  int depth = 0;
  char16_t quote = 0;
  for (std::size_t i = at + 2; i < document.size(); ++i) {
    const char16_t c = document[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'[') {
      ++depth;
    } else if (c == u']') {
      if (depth > 0) --depth;
    } else if (c == u'>' && depth == 0) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

// Callers pass only valid non-surrogate code points; 0x1F600 becomes 0xF600 after subtraction,
// giving the pair 0xD83D, 0xDE00.
void appendCodePoint(std::u16string& out, std::uint32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// The character a reference between '&' and ';' stands for, or nothing.
bool decodeReference(std::u16string_view name, std::u16string& out) {
  static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
      {u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
  for (const auto& [entity, c] : kNamed) {
    if (name == entity) {
      out += c;
      return true;
    }
  }
  // "#65" and "#x41" both give 'A'; only a lowercase 'x' marks hex, so "#X41" fails on the 'X'.
  if (name.size() < 2 || name[0] != u'#') return false;
  const bool hex = name[1] == u'x';
  const std::u16string_view digits = name.substr(hex ? 2 : 1);
  // Eight digits at most keep the value within 32 bits until the range check.
  if (digits.empty() || digits.size() > 8) return false;
  std::uint32_t value = 0;
  for (const char16_t d : digits) {
    int v = -1;
    if (d >= u'0' && d <= u'9') v = d - u'0';
    else if (hex && d >= u'a' && d <= u'f') v = d - u'a' + 10;
    else if (hex && d >= u'A' && d <= u'F') v = d - u'A' + 10;
    if (v < 0) return false;
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
  }
  // Rejected values leave the reference to be copied literally by decodeEntities.
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
  appendCodePoint(out, value);
  return true;
}

}  // namespace

std::u16string decodeEntities(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const auto amp = text.find(u'&', position);
    if (amp == std::u16string_view::npos) {
      out.append(text.substr(position));
      break;
    }
    out.append(text.substr(position, amp - position));
    // Only the 12 characters from '&' are searched, enough for the longest accepted reference,
    // "&#x" with eight digits and ';'; `semicolon` is an offset from `amp`.
    const auto semicolon = text.substr(amp, 12).find(u';');
    if (semicolon != std::u16string_view::npos && decodeReference(text.substr(amp + 1, semicolon - 1), out)) {
      position = amp + semicolon + 1;
    } else {
      // An unknown or unterminated reference keeps its '&', and scanning resumes right after it,
      // so "a & b" passes through unchanged.
      out += u'&';
      position = amp + 1;
    }
  }
  return out;
}

bool scanXml(std::u16string_view document, XmlHandler& handler) {
  std::size_t position = 0;
  while (position < document.size()) {
    const auto open = document.find(u'<', position);
    // Text up to the next '<', or to the end, reaches the handler decoded in a single call.
    if (open != position) {
      const auto end = open == std::u16string_view::npos ? document.size() : open;
      handler.text(decodeEntities(document.substr(position, end - position)));
      if (open == std::u16string_view::npos) break;
    }
    position = open;
    std::size_t end;
    if (startsWith(document, position, u"<!--")) {
      end = document.find(u"-->", position + 4);
      if (end == std::u16string_view::npos) return false;
      position = end + 3;
    } else if (startsWith(document, position, u"<![CDATA[")) {
      end = document.find(u"]]>", position + 9);
      if (end == std::u16string_view::npos) return false;
      // CDATA contents are not entity-decoded, so "&amp;" inside stays five characters.
      handler.text(document.substr(position + 9, end - position - 9));
      position = end + 3;
    } else if (startsWith(document, position, u"<?")) {
      end = document.find(u"?>", position + 2);
      if (end == std::u16string_view::npos) return false;
      position = end + 2;
    } else if (startsWith(document, position, u"<!")) {
      end = doctypeEnd(document, position);
      if (end == std::u16string_view::npos) return false;
      position = end + 1;
    } else if (startsWith(document, position, u"</")) {
      end = document.find(u'>', position);
      if (end == std::u16string_view::npos) return false;
      std::u16string_view name = document.substr(position + 2, end - position - 2);
      // The end tag's name stops at white space, so "</Task >" closes Task.
      name = name.substr(0, name.find_first_of(kSpaces));
      handler.endElement(localName(name));
      position = end + 1;
    } else {
      end = tagEnd(document, position);
      if (end == std::u16string_view::npos) return false;
      const std::u16string_view inside = document.substr(position + 1, end - position - 1);
      // The name stops at white space or '/', so "<Hidden/>" yields Hidden.
      const auto nameEnd = inside.find_first_of(u" \t\r\n/");
      const std::u16string_view name = localName(inside.substr(0, nameEnd));
      // A tag ending in '/' is reported as a start followed at once by an end; a tag with no name,
      // such as "< a>", is dropped.
      const bool selfClosing = !inside.empty() && inside.back() == u'/';
      if (!name.empty()) {
        handler.startElement(name);
        if (selfClosing) handler.endElement(name);
      }
      position = end + 1;
    }
  }
  return true;
}

}  // namespace korvane::formats::task
