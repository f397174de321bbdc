/*
 * Scans XML-like text in one pass with a character-by-character state machine. It calls onTagEnd
 * after each '>' outside quotes, and calls onText through flushText for the text before each '<'.
 * storeAttribute gathers each tag's attributes into two parallel lists, which are emptied at every
 * '<', so attribute() sees only the latest tag. Comments are skipped, quoted attribute values hide
 * '<' and '>', and decodeEntities turns references in text and values into characters.
 */
#include "formats/eventxml/XmlTokenizer.h"

#include "base/Text.h"

namespace korvane::formats::eventxml {
namespace {

bool isQuote(char16_t c) { return c == u'"' || c == u'\''; }

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

std::u16string decodeEntities(std::u16string_view source, bool collapse, bool dropTrailingBlank) {
  // Everything from the first NUL on is ignored.
  source = untilNul(source);
  std::u16string out;
  out.reserve(source.size());
  static constexpr struct {
    std::u16string_view name;
    char16_t value;
  } kNamed[] = {{u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"nbsp;", u' '}, {u"apos;", u'\''}};

  std::size_t i = 0;
  while (i < source.size()) {
    const char16_t c = source[i];
    // Control characters count as blanks here too. With dropTrailingBlank, a leading run writes
    // nothing, so "  a \t b " becomes "a b" after the final pop.
    if (collapse && c <= u' ') {
      // A run of characters up to U+0020 in the source becomes one blank.
      while (i < source.size() && source[i] <= u' ') ++i;
      if (!(dropTrailingBlank && out.empty())) out += u' ';
      continue;
    }
    if (c != u'&') {
      out += c;
      ++i;
      continue;
    }
    const std::u16string_view rest = source.substr(i + 1);
    bool consumed = false;
    // Names are matched ignoring case, so "&AMP;" decodes as well; "&nbsp;" becomes a plain blank.
    for (const auto& entity : kNamed) {
      if (startsWithNoCase(rest, entity.name)) {
        out += entity.value;  // a decoded character is written as is
        i += 1 + entity.name.size();
        consumed = true;
        break;
      }
    }
    if (consumed) continue;
    if (rest.size() >= 2 && rest[0] == u'#' && (rest[1] == u'x' || rest[1] == u'X')) {
      std::size_t j = 2;
      unsigned value = 0;
      while (j < rest.size() && j < 5 && hexValue(rest[j]) >= 0) value = value * 16 + static_cast<unsigned>(hexValue(rest[j++]));
      // Without digits or a closing ';', the '&' is copied as is and the rest is rescanned as
      // plain text.
      if (j > 2 && j < rest.size() && rest[j] == u';') {
        out += static_cast<char16_t>(value);
        i += 1 + j + 1;
        continue;
      }
    } else if (!rest.empty() && rest[0] == u'#') {
      std::size_t j = 1;
      unsigned value = 0;
      while (j < rest.size() && j < 6 && rest[j] >= u'0' && rest[j] <= u'9') value = value * 10 + (rest[j++] - u'0');
      if (j > 1 && j < rest.size() && rest[j] == u';') {
        out += static_cast<char16_t>(value & 0xFFFF);
        i += 1 + j + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  if (collapse && dropTrailingBlank && !out.empty() && out.back() == u' ') out.pop_back();
  return out;
}

XmlTokenizer::XmlTokenizer() {
  attributeNames_.setCharacterStep(8192);
  attributeValues_.setCharacterStep(8192);
}

void XmlTokenizer::scanText(std::u16string_view text) {
  // The view is emptied after the scan, so the tokenizer keeps no reference into the caller's
  // text.
  text_ = untilNul(text);
  scan();
  text_ = {};
}

std::optional<std::u16string_view> XmlTokenizer::attribute(std::u16string_view name) const {
  // The two lists are parallel by index, and the first name that matches wins.
  for (int i = 0; i < attributeNames_.count(); ++i)
    if (equalsNoCase(attributeNames_.getOrEmpty(i), name)) return attributeValues_.getOrEmpty(i);
  return std::nullopt;
}

void XmlTokenizer::flushText(std::size_t end) {
  // `end` is one past the last character of the pending text.
  if (end == 0) return;
  std::size_t start = textStart_;
  std::ptrdiff_t last = static_cast<std::ptrdiff_t>(end) - 1;
  if (trimText_) {
    while (static_cast<std::ptrdiff_t>(start) <= last && text_[start] <= u' ') ++start;
    while (static_cast<std::ptrdiff_t>(start) <= last && text_[static_cast<std::size_t>(last)] <= u' ') --last;
  }
  // Text that is all blanks is not reported, so onText never sees empty content.
  if (static_cast<std::ptrdiff_t>(start) > last) return;
  const auto piece = text_.substr(start, static_cast<std::size_t>(last) - start + 1);
  if (decodeText_) content_.assign(decodeEntities(piece, collapseSpace_, dropTrailingBlank_));
  else content_.assign(piece);
  // Text is reported while the preceding tag is still current. "<EventID>7</EventID>" therefore
  // reports "7" with the name "EventID". Text after an end tag sees that tag's name without the
  // '/' and no attributes.
  onText();
}

void XmlTokenizer::storeAttribute() {
  // An attribute exists only once a name has been read.
  if (state_ != AfterAttrName && state_ != InAttrValue) return;
  const std::u16string_view name =
      nameEnd_ >= nameStart_ ? text_.substr(nameStart_, nameEnd_ - nameStart_ + 1) : std::u16string_view();
  // A stray one-character name below 'A' is dropped, such as the "?" before the '>' of "<?xml
  // ...?>".
  if (name.size() == 1 && name[0] < u'A') return;
  attributeNames_.add(name);
  std::u16string value;
  if (state_ == InAttrValue && valueEnd_ + 1 > valueStart_) {
    std::u16string_view raw = text_.substr(valueStart_, valueEnd_ - valueStart_ + 1);
    // One quote is removed from each end; the two need not be the same character. A lone quote
    // gives an empty value.
    if (raw.size() >= 2 && isQuote(raw.front()) && isQuote(raw.back())) raw = raw.substr(1, raw.size() - 2);
    else if (raw.size() == 1 && isQuote(raw.front())) raw = {};
    // Values are decoded, but their blanks are kept as they are.
    value = decodeEntities(raw, false, false);
  }
  attributeValues_.add(value);
}

void XmlTokenizer::scan() {
  state_ = Text;
  // Every flag is reset, so the same object can scan again.
  inTag_ = inQuotes_ = inComment_ = valueQuoted_ = stop_ = false;
  textStart_ = 0;
  attributeNames_.release();
  attributeValues_.release();
  if (text_.empty()) return;

  // Text after the last '<' is never reported, since flushText runs only at a '<'. Once stop_ is
  // set, nothing more is scanned.
  for (std::size_t i = 0; i < text_.size() && !stop_; ++i) {
    const char16_t c = text_[i];
    if (inComment_) {
      // A comment ends at the first '>' that follows a '-', so "<!-->" is a whole comment.
      if (i > 1 && c == u'>' && text_[i - 1] == u'-') {
        inComment_ = false;
        textStart_ = i + 1;
      }
      continue;
    }
    if (inTag_ && isQuote(c)) {
      // A quote opens a quoted region only after an attribute name or '=', so quotes in tag names
      // do not.
      if (!inQuotes_ && (state_ == AfterAttrName || state_ == AfterEquals)) {
        inQuotes_ = true;
        skipQuote_ = c;
      } else if (inQuotes_ && c == skipQuote_) {
        inQuotes_ = false;
      }
    }
    if (c == u'<' && !inQuotes_) {
      // The text before the comment is flushed as well. While inComment_ is set, no tag state
      // begins.
      if (text_.substr(i + 1, 3) == u"!--") inComment_ = true;
      flushText(i);
      if (!inComment_) {
        state_ = AfterOpen;
        tagName_.clear();
        attributeNames_.release();
        attributeValues_.release();
        inTag_ = true;
      }
      continue;
    }

    // The steps below run in order for the same character; a step may hand it on to the next.
    bool skipToValueEnd = false;  // "go on at step 10"
    bool skipValueEnd = false;    // an opening quote does not close its own value
    if (state_ == AfterOpen && c > u' ') {
      state_ = InTagName;
      // A '/' right after '<' marks an end tag. Jumping to the value-end step keeps the '/' out of
      // the name.
      if (c == u'/') {
        tagKind_ = EndTag;
        skipToValueEnd = true;
      } else {
        tagKind_ = StartTag;
      }
    }
    if (!skipToValueEnd) {
      if (state_ == InTagName) {
        if (c <= u' ') {
          if (!(tagKind_ == EndTag && tagName_.empty())) state_ = AfterTagName;  // blanks after "</" are skipped
        } else if (c != u'/' && c != u'>' && tagName_.size() < 1023) {
          tagName_ += c;
        }
      }
      if (state_ == AfterTagName && c > u' ' && c != u'/' && c != u'>') {
        state_ = InAttrName;
        nameStart_ = i;
      }
      // The name ends just before its delimiter; that same character is then handled by the steps
      // below.
      if (state_ == InAttrName && (c <= u' ' || c == u'/' || c == u'=' || c == u'>')) {
        state_ = AfterAttrName;
        nameEnd_ = i - 1;
      }
      // A '=' means a value follows. Any other character starts a new name, so "<a b c=1>" stores
      // b with an empty value.
      if (state_ == AfterAttrName && c > u' ' && c != u'/') {
        if (c == u'=') {
          state_ = AfterEquals;
          skipToValueEnd = true;
        } else {
          storeAttribute();  // the previous attribute had no value
          state_ = InAttrName;
          nameStart_ = i;
        }
      }
      // Blanks and any further '=' between '=' and the value are skipped.
      if (!skipToValueEnd && state_ == AfterEquals && c > u' ' && c != u'>' && c != u'=') {
        state_ = InAttrValue;
        valueStart_ = i;
        valueQuoted_ = isQuote(c);
        valueQuote_ = c;
        skipValueEnd = valueQuoted_;
      }
    }
    if (state_ == InAttrValue && !skipValueEnd) {
      if (valueQuoted_ && c == valueQuote_) {
        valueEnd_ = i;
        storeAttribute();
        valueQuoted_ = false;
        state_ = AfterAttrValue;
      } else if (!valueQuoted_ && (c <= u' ' || c == u'>')) {
        valueEnd_ = i - 1;
        storeAttribute();
        state_ = AfterAttrValue;
      }
    }
    // The closing quote is still the current character, so it must not begin the next name.
    if (state_ == AfterAttrValue && c > u' ' && c != u'/' && c != u'>' && !isQuote(c)) {
      state_ = InAttrName;
      nameStart_ = i;
    }
    if (inTag_ && c == u'/' &&
        (state_ == InTagName || state_ == AfterTagName || state_ == InAttrName || state_ == AfterAttrValue)) {
      // A '/' with no name yet belongs to "</", which must stay an end tag.
      if (tagName_.empty()) continue;
      tagKind_ = EmptyElementTag;
    }
    // A '>' in text, outside any tag, is kept as text.
    if (c == u'>' && !inQuotes_ && state_ != Text) {
      const bool goOn = onTagEnd();
      textStart_ = i + 1;
      if (!goOn) stop_ = true;
      state_ = Text;
      inTag_ = false;
    }
  }
}

}  // namespace korvane::formats::eventxml
