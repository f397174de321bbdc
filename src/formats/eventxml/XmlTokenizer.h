#pragma once
// A small, forgiving, single-pass scanner for XML-like text. It builds no tree and validates
// nothing: it reports every closed tag and every piece of text content to virtual operations,
// with the name and attributes of the most recent tag.

#include <optional>
#include <string>
#include <string_view>

#include "base/Containers.h"

namespace korvane::formats::eventxml {

class XmlTokenizer {
 public:
  enum TagKind { StartTag = 1, EndTag = 2, EmptyElementTag = 3 };

  XmlTokenizer();
  virtual ~XmlTokenizer() = default;

  // Scans `text`; the callbacks arrive during the call.
  void scanText(std::u16string_view text);

  // The value of the first attribute of the most recent tag named `name` (ignoring case).
  std::optional<std::u16string_view> attribute(std::u16string_view name) const;

 protected:
  // After a tag's ">"; answer false to stop scanning.
  virtual bool onTagEnd() { return true; }
  // For the text content before a "<" (decoded and trimmed; never empty).
  virtual void onText() {}

  const std::u16string& tagName() const { return tagName_; }
  TagKind tagKind() const { return tagKind_; }
  const std::u16string& content() const { return content_.text(); }

 private:
  void scan();
  void flushText(std::size_t end);
  void storeAttribute();

  enum State { Text = 1, AfterOpen, InTagName, AfterTagName, InAttrName, AfterAttrName, AfterEquals, InAttrValue,
               AfterAttrValue };

  std::u16string_view text_;
  State state_ = Text;
  std::size_t nameStart_ = 0, nameEnd_ = 0, valueStart_ = 0, valueEnd_ = 0, textStart_ = 0;
  bool inTag_ = false, inQuotes_ = false, inComment_ = false, valueQuoted_ = false, stop_ = false;
  char16_t skipQuote_ = 0, valueQuote_ = 0;
  std::u16string tagName_;
  TagKind tagKind_ = StartTag;
  StringList attributeNames_, attributeValues_;
  GrowableString content_;
  bool decodeText_ = true, trimText_ = true, collapseSpace_ = true, dropTrailingBlank_ = true;
};

// Entity references: the six named ones, &#xH; (1-3 hex digits) and &#D; (1-5 decimal digits).
// With `collapse`, runs of characters up to U+0020 become one blank; with `dropTrailingBlank`
// too, no blank is written at the start or left at the end.
std::u16string decodeEntities(std::u16string_view source, bool collapse, bool dropTrailingBlank);

}  // namespace korvane::formats::eventxml
