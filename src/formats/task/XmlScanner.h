#pragma once
// A small XML scanner: elements by local name (prefixes dropped) and their decoded character
// data, in document order. It skips the declaration, processing instructions, comments and the
// document type, reads CDATA sections as text and decodes the five predefined entities and
// numeric character references. Attributes are skipped. It checks no more than it needs: end
// tags are handed over as written, and the handler decides what they close.

#include <string>
#include <string_view>

namespace korvane::formats::task {

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void startElement(std::u16string_view localName) = 0;
  virtual void endElement(std::u16string_view localName) = 0;
  // Character data of the innermost open element, entities decoded; may come in several pieces.
  virtual void text(std::u16string_view text) = 0;
};

// False when the document ends inside markup (an unterminated tag, comment or section); what
// came before was handed over.
bool scanXml(std::u16string_view document, XmlHandler& handler);

// Character data with its entity and character references replaced. Unknown or malformed
// references stay as written.
std::u16string decodeEntities(std::u16string_view text);

}  // namespace korvane::formats::task
