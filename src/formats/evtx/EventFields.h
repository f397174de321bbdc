#pragma once
// The fields of an event that the classic and XML views and the inspection tool need: the System
// values, and the insertion strings (the EventData Data values, or the leaf values of UserData,
// in document order, each as the text Windows shows) with the EventData Binary bytes, and the
// EventData Data values that carry a Name attribute with their names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"
#include "formats/evtx/Names.h"
#include "formats/evtx/Values.h"

namespace korvane::formats::evtx {

struct EventFields {
  std::u16string provider;         // Provider Name
  std::u16string eventSourceName;  // Provider EventSourceName; empty when absent
  std::u16string providerGuid;
  std::u16string channel;
  std::u16string computer;
  std::uint32_t eventId = 0;
  std::optional<std::uint16_t> qualifiers;
  std::uint8_t version = 0;
  std::uint8_t level = 0;
  std::uint16_t task = 0;
  std::uint8_t opcode = 0;
  std::uint64_t keywords = 0;
  FileTime created = 0;
  std::u16string createdText;  // TimeCreated SystemTime when it is text (forwarded events), not a time
  std::uint64_t recordId = 0;
  std::vector<std::uint8_t> userSid;  // Security UserID, as SID bytes
  std::u16string strings;             // each string followed by a NUL
  std::uint32_t stringCount = 0;
  std::vector<std::uint8_t> data;     // EventData Binary
  // One entry per EventData Data element with a Name attribute, in document order: the name and
  // the element's value (also among `strings`).
  std::vector<std::u16string> dataNames;
  std::vector<std::u16string> dataValues;

  void clear();
  // The classic source name: EventSourceName when present, else the provider's name.
  const std::u16string& sourceName() const { return eventSourceName.empty() ? provider : eventSourceName; }
  // The insertion strings, at most `limit` of them.
  std::vector<std::u16string> stringList(std::uint32_t limit = 0xFFFFFFFF) const;
};

// An expansion sink (Expansion.h) that fills EventFields. Call begin() before each record.
class FieldsCollector {
 public:
  explicit FieldsCollector(EventFields& fields) : f_(fields) {}
  void begin();

  void startElement(NameRef name);
  void attributeStart(NameRef name) {
    inAttribute_ = true;
    attribute_ = name.id;
  }
  void attributeEnd() { inAttribute_ = false; }
  void closeStart() {}
  void closeEmpty() { endElement(NameRef{}); }
  void endElement(NameRef name);
  void value(const Value& v);
  void charRef(std::uint16_t c);
  void entityRef(NameRef name) {}
  void cdata(ByteView chars);
  void piTarget(NameRef name) {}
  void piData(ByteView chars) {}

 private:
  enum class Section : std::uint8_t { none, system, eventData, userData };
  enum class Capture : std::uint8_t { none, string, binary };

  static constexpr int kMaxDepth = 64;

  NameId element() const { return depth_ > 0 && depth_ <= kMaxDepth ? stack_[depth_ - 1] : NameId::other; }
  void commitString();

  EventFields& f_;
  NameId stack_[kMaxDepth] = {};
  int depth_ = 0;
  Section section_ = Section::none;
  bool inAttribute_ = false;
  NameId attribute_ = NameId::other;
  Capture capture_ = Capture::none;
  int captureDepth_ = 0;
  std::size_t captureStart_ = 0;
  bool leafHasValue_ = false;
  bool named_ = false;  // the Data element being captured has a Name attribute
};

// An expansion sink that takes the System part's EventID and stops at the end of that element:
// enough to decide whether a record is wanted before the rest of it is expanded. Windows writes
// one System part with one EventID per event, so this is the value FieldsCollector takes.
class EventIdProbe {
 public:
  std::uint32_t eventId() const { return eventId_; }
  bool stopped() const { return stopped_; }

  void startElement(NameRef name) {
    ++depth_;
    if (depth_ == 2) inSystem_ = name.id == NameId::system;
    else if (depth_ == 3) inEventId_ = inSystem_ && name.id == NameId::eventId;
  }
  void attributeStart(NameRef) { inAttribute_ = true; }
  void attributeEnd() { inAttribute_ = false; }
  void closeStart() {}
  void closeEmpty() { endElement(NameRef{}); }
  void endElement(NameRef) {
    if (depth_ == 3 && inEventId_) stopped_ = true;
    if (depth_ == 2) inSystem_ = false;
    if (depth_ > 0) --depth_;
  }
  void value(const Value& v) {
    if (!inAttribute_ && inEventId_ && depth_ == 3) eventId_ = static_cast<std::uint32_t>(valueAsInteger(v).value_or(0));
  }
  void charRef(std::uint16_t) {}
  void entityRef(NameRef) {}
  void cdata(ByteView) {}
  void piTarget(NameRef) {}
  void piData(ByteView) {}

 private:
  int depth_ = 0;
  bool inSystem_ = false;
  bool inEventId_ = false;
  bool inAttribute_ = false;
  bool stopped_ = false;
  std::uint32_t eventId_ = 0;
};

}  // namespace korvane::formats::evtx
