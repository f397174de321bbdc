#pragma once
// Turns one rendered event (the XML text of the XML event log) into the few values the program
// needs: its identifier, its creation time and its named Data values.

#include <optional>
#include <string>
#include <string_view>

#include "base/Types.h"
#include "eventlog/XmlTokenizer.h"

namespace korvane {

struct EventXmlRecord {
  std::int32_t eventId = 0;
  FileTime created = 0;
  StringList dataNames;   // one entry per Data element with a Name attribute, in document order
  StringList dataValues;
};

// The value of the last Data entry named `name` (ignoring case).
std::optional<std::u16string_view> dataValue(const EventXmlRecord& record, std::u16string_view name);

// "2021-03-04T10:20:30.1234567Z" as a FILETIME; 0 when the date is not valid.
FileTime parseSystemTime(std::u16string_view text);

class EventXmlParser : public XmlTokenizer {
 public:
  // Parses one event and hands it to onEvent when it has a creation time. False to stop reading.
  bool parseEvent(std::u16string_view text);

 protected:
  virtual bool onEvent(const EventXmlRecord& record) { return true; }
  bool onTagEnd() override;
  void onText() override;

 private:
  EventXmlRecord record_;
};

}  // namespace korvane
