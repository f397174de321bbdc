/*
 * Collects the values the classic view needs from one event's binary XML as the parser calls back
 * with elements, attributes, values, character references and CDATA. begin resets the collector
 * before each event. depth_ and section_ track whether the parser is inside System, EventData or
 * UserData. Insertion strings accumulate in one UTF-16 buffer, each ended by a null, with
 * stringCount counting them; capture_, captureStart_ and captureDepth_ mark the element whose text
 * is being gathered.
 */
#include "formats/evtx/EventFields.h"

namespace korvane::formats::evtx {

void EventFields::clear() {
  provider.clear();
  eventSourceName.clear();
  providerGuid.clear();
  channel.clear();
  computer.clear();
  eventId = 0;
  qualifiers.reset();
  version = level = opcode = 0;
  task = 0;
  keywords = 0;
  created = 0;
  createdText.clear();
  recordId = 0;
  userSid.clear();
  strings.clear();
  stringCount = 0;
  data.clear();
  dataNames.clear();
  dataValues.clear();
}

std::vector<std::u16string> EventFields::stringList(std::uint32_t limit) const {
  std::vector<std::u16string> list;
  std::size_t start = 0;
  // Splitting stops at stringCount, at limit, or at a missing terminator, whichever comes first.
  for (std::uint32_t i = 0; i < stringCount && i < limit; ++i) {
    const std::size_t end = strings.find(u'\0', start);
    if (end == std::u16string::npos) break;
    list.push_back(strings.substr(start, end - start));
    start = end + 1;
  }
  return list;
}

void FieldsCollector::begin() {
  f_.clear();
  depth_ = 0;
  section_ = Section::none;
  inAttribute_ = false;
  capture_ = Capture::none;
  named_ = false;
}

// depth_ keeps counting past kMaxDepth so ends still balance; only the names of deeper elements go
// unrecorded.
void FieldsCollector::startElement(NameRef name) {
  ++depth_;
  if (depth_ <= kMaxDepth) stack_[depth_ - 1] = name.id;
  // Depth 2 is a child of the root, so its name picks the section that later values are sorted by.
  if (depth_ == 2) {
    section_ = name.id == NameId::system      ? Section::system
               : name.id == NameId::eventData ? Section::eventData
               : name.id == NameId::userData  ? Section::userData
                                              : Section::none;
    return;
  }
  if (section_ == Section::eventData && depth_ == 3) {
    if (name.id == NameId::data) {
      capture_ = Capture::string;
      captureDepth_ = depth_;
      // The string's start is remembered so endElement can copy a named Data's value and a
      // UserData parent's text can be dropped.
      captureStart_ = f_.strings.size();
      named_ = false;
    } else if (name.id == NameId::binary) {
      capture_ = Capture::binary;
      captureDepth_ = depth_;
    }
    return;
  }
  if (section_ == Section::userData && depth_ >= 3) {
    // Each element is a leaf until a child shows it is not: its text so far is dropped and the
    // child becomes the candidate. A leaf gives a string when it holds a value (an element of
    // attributes only gives none).
    if (capture_ == Capture::string) f_.strings.resize(captureStart_);
    capture_ = Capture::string;
    captureDepth_ = depth_;
    captureStart_ = f_.strings.size();
    leafHasValue_ = false;
  }
}

void FieldsCollector::endElement(NameRef) {
  if (capture_ != Capture::none && depth_ == captureDepth_) {
    // In EventData every Data element commits a string, even an empty one. In UserData only a leaf
    // that received a value does.
    if (capture_ == Capture::string && (section_ != Section::userData || leafHasValue_)) {
      // The value is copied before the terminator is added, so it pairs with the name pushed when
      // the Name attribute arrived.
      if (named_) f_.dataValues.push_back(f_.strings.substr(captureStart_));
      commitString();
    }
    capture_ = Capture::none;
  }
  // Leaving a section element sends later values nowhere until the next depth-2 element.
  if (depth_ == 2) section_ = Section::none;
  // The guard keeps an unbalanced end at depth 0 from wrapping the counter.
  if (depth_ > 0) --depth_;
}

void FieldsCollector::commitString() {
  f_.strings += u'\0';
  ++f_.stringCount;
}

void FieldsCollector::value(const Value& v) {
  if (inAttribute_) {
    if (section_ == Section::eventData && capture_ == Capture::string && depth_ == captureDepth_ &&
        attribute_ == NameId::name) {
      // The Data element's Name: its value follows once the element ends.
      if (!named_) f_.dataNames.emplace_back();
      named_ = true;
      appendValueText(f_.dataNames.back(), v, Escape::none);
      return;
    }
    // Attributes outside System, or on elements not directly under it, carry nothing collected.
    if (section_ != Section::system || depth_ != 3) return;
    switch (element()) {
      case NameId::provider:
        if (attribute_ == NameId::name) appendValueText(f_.provider, v, Escape::none);
        else if (attribute_ == NameId::eventSourceName) appendValueText(f_.eventSourceName, v, Escape::none);
        else if (attribute_ == NameId::guid) appendValueText(f_.providerGuid, v, Escape::none);
        break;
      case NameId::eventId:
        if (attribute_ == NameId::qualifiers) {
          // Qualifiers keep only their low 16 bits, matching their place above the event
          // identifier.
          if (const auto q = valueAsInteger(v)) f_.qualifiers = static_cast<std::uint16_t>(*q);
        }
        break;
      case NameId::timeCreated:
        if (attribute_ == NameId::systemTime) {
          // A value that converts to FILETIME sets created; otherwise string text is kept in
          // createdText and created stays as it was.
          if (const auto t = valueAsFileTime(v)) f_.created = *t;
          else if (v.type == value_type::string) appendValueText(f_.createdText, v, Escape::none);
        }
        break;
      case NameId::security:
        // A user identifier of any type other than a SID is ignored.
        if (attribute_ == NameId::userId && v.type == value_type::sid)
          f_.userSid.assign(v.bytes.data(), v.bytes.data() + v.bytes.size());
        break;
      default: break;
    }
    return;
  }
  if (capture_ == Capture::string) {
    appendValueText(f_.strings, v, Escape::none);
    leafHasValue_ = true;
    return;
  }
  if (capture_ == Capture::binary) {
    if (v.type == value_type::binary) {
      f_.data.insert(f_.data.end(), v.bytes.data(), v.bytes.data() + v.bytes.size());
    } else if (v.type == value_type::string) {
      // Binary data written as hexadecimal text.
      const std::u16string text = valueText(v);
      auto digit = [](char16_t c) -> int {
        return (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
             : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
      };
      // Digits are taken in pairs up to the first character that is not hexadecimal; an odd
      // trailing digit is dropped. For example, "0aFF" gives 0x0A and 0xFF.
      for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) break;
        f_.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      }
    }
    return;
  }
  if (section_ != Section::system || depth_ != 3) return;
  // A value that is not an integer counts as 0.
  const auto number = [&]() { return valueAsInteger(v).value_or(0); };
  switch (element()) {
    case NameId::eventId: f_.eventId = static_cast<std::uint32_t>(number()); break;
    case NameId::version: f_.version = static_cast<std::uint8_t>(number()); break;
    case NameId::level: f_.level = static_cast<std::uint8_t>(number()); break;
    case NameId::task: f_.task = static_cast<std::uint16_t>(number()); break;
    case NameId::opcode: f_.opcode = static_cast<std::uint8_t>(number()); break;
    case NameId::keywords: f_.keywords = number(); break;
    case NameId::eventRecordId: f_.recordId = number(); break;
    case NameId::channel: appendValueText(f_.channel, v, Escape::none); break;
    case NameId::computer: appendValueText(f_.computer, v, Escape::none); break;
    default: break;
  }
}

void FieldsCollector::charRef(std::uint16_t c) {
  // A zero character is dropped, since nulls separate the insertion strings.
  if (capture_ == Capture::string && !inAttribute_ && c != 0) {
    f_.strings += static_cast<char16_t>(c);
    leafHasValue_ = true;
  }
}

void FieldsCollector::cdata(ByteView chars) {
  if (capture_ == Capture::string && !inAttribute_) {
    // The byte count is halved into UTF-16 units, so an odd trailing byte is not copied.
    appendUtf16(f_.strings, chars.data(), chars.size() / 2, Escape::none);
    leafHasValue_ = true;
  }
}

}  // namespace korvane::formats::evtx
