#pragma once
// The event XML that EvtRender(EvtRenderEventXml) gives: no white space between tags, attribute
// values in single quotes, values formatted as Windows formats them (Values.h).

#include <cstdint>
#include <string>

#include "formats/common/ByteView.h"
#include "formats/evtx/Names.h"
#include "formats/evtx/Values.h"

namespace korvane::formats::evtx {

// An expansion sink (Expansion.h) that appends the XML text to a string.
class XmlWriter {
 public:
  explicit XmlWriter(std::u16string& out) : out_(out) {}

  void startElement(NameRef name) {
    out_ += u'<';
    appendName(name);
  }
  void attributeStart(NameRef name) {
    out_ += u' ';
    appendName(name);
    out_ += u"='";
    inAttribute_ = true;
  }
  void attributeEnd() {
    out_ += u'\'';
    inAttribute_ = false;
  }
  void closeStart() { out_ += u'>'; }
  void closeEmpty() { out_ += u"/>"; }
  void endElement(NameRef name) {
    out_ += u"</";
    appendName(name);
    out_ += u'>';
  }
  void value(const Value& v) { appendValueText(out_, v, inAttribute_ ? Escape::attribute : Escape::text); }
  void charRef(std::uint16_t c) {
    out_ += u"&#";
    appendDecimal(out_, c);
    out_ += u';';
  }
  void entityRef(NameRef name) {
    out_ += u'&';
    appendName(name);
    out_ += u';';
  }
  void cdata(ByteView chars) {
    out_ += u"<![CDATA[";
    appendUtf16(out_, chars.data(), chars.size() / 2, Escape::none);
    out_ += u"]]>";
  }
  void piTarget(NameRef name) {
    out_ += u"<?";
    appendName(name);
    out_ += u"?>";
  }
  // The data goes inside the instruction its target opened.
  void piData(ByteView chars) {
    std::u16string data(1, u' ');
    appendUtf16(data, chars.data(), chars.size() / 2, Escape::none);
    if (out_.size() >= 2 && out_.compare(out_.size() - 2, 2, u"?>") == 0) out_.insert(out_.size() - 2, data);
  }

 private:
  void appendName(NameRef name) { appendUtf16(out_, name.chars, name.length, Escape::none); }

  std::u16string& out_;
  bool inAttribute_ = false;
};

}  // namespace korvane::formats::evtx
