#pragma once
// The event XML that EvtRender(EvtRenderEventXml) gives: no white space between tags, attribute
// values in single quotes, values formatted as Windows formats them (Values.h).

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/evtx/Names.h"
#include "formats/evtx/TextBuffer.h"
#include "formats/evtx/TextPlans.h"
#include "formats/evtx/Values.h"

namespace korvane::formats::evtx {

// An expansion sink (Expansion.h) that appends the XML text to a buffer. Given the chunk's
// template plans (TextPlans.h; the caller resets them as each chunk begins), it renders template
// instances from them.
class XmlWriter {
 public:
  explicit XmlWriter(TextBuffer& out, TextPlans* plans = nullptr) : out_(out), plans_(plans) {}

  // The text sink's side (Expansion.h's TextSink).
  TextPlans* plans() const { return plans_; }
  bool inAttribute() const { return inAttribute_; }
  std::size_t mark() const { return out_.size(); }
  void rewind(std::size_t mark) {
    out_.shrink(out_.size() - mark);
    inAttribute_ = false;  // plans run outside attribute values only
  }
  void literal(const char16_t* text, std::size_t n) { out_.append(text, n); }
  void value(const Value& v, Escape escape) { appendValueText(out_, v, escape); }

  void startElement(NameRef name) {
    out_.push_back(u'<');
    appendName(name);
  }
  void attributeStart(NameRef name) {
    out_.push_back(u' ');
    appendName(name);
    out_.append(u"='", 2);
    inAttribute_ = true;
  }
  void attributeEnd() {
    out_.push_back(u'\'');
    inAttribute_ = false;
  }
  void closeStart() { out_.push_back(u'>'); }
  void closeEmpty() { out_.append(u"/>", 2); }
  void endElement(NameRef name) {
    out_.append(u"</", 2);
    appendName(name);
    out_.push_back(u'>');
  }
  void value(const Value& v) { appendValueText(out_, v, inAttribute_ ? Escape::attribute : Escape::text); }
  void charRef(std::uint16_t c) {
    out_.append(u"&#", 2);
    appendDecimal(out_, c);
    out_.push_back(u';');
  }
  void entityRef(NameRef name) {
    out_.push_back(u'&');
    appendName(name);
    out_.push_back(u';');
  }
  void cdata(ByteView chars) {
    out_.append(u"<![CDATA[", 9);
    appendUtf16(out_, chars.data(), chars.size() / 2, Escape::none);
    out_.append(u"]]>", 3);
  }
  // A processing instruction: its target, then its data when some follows.
  void piTarget(NameRef name) {
    out_.append(u"<?", 2);
    appendName(name);
    out_.append(u"?>", 2);
  }
  void piData(ByteView chars) {
    const std::u16string_view text = out_.view();
    if (text.size() < 2 || text.substr(text.size() - 2) != u"?>") return;
    std::u16string data(1, u' ');
    appendUtf16(data, chars.data(), chars.size() / 2, Escape::none);
    data += u"?>";
    truncate(2);
    out_.append(data.data(), data.size());
  }

 private:
  // Names hold no NUL and need no escaping: their characters as they are.
  void appendName(NameRef name) {
    char16_t* to = out_.reserve(name.length);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(to, name.chars, std::size_t{name.length} * 2);
    } else {
      for (std::size_t i = 0; i < name.length; ++i)
        to[i] = static_cast<char16_t>(name.chars[2 * i] | (name.chars[2 * i + 1] << 8));
    }
    out_.commit(name.length);
  }
  void truncate(std::size_t n) { out_.shrink(n); }

  TextBuffer& out_;
  TextPlans* plans_;
  bool inAttribute_ = false;
};

}  // namespace korvane::formats::evtx
