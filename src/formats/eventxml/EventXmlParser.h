#pragma once
// Reads one rendered event (the XML text EvtRender gives) into the few values the program needs:
// its identifier, its creation time and its named Data values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

namespace korvane::formats::eventxml {

struct EventXmlRecord {
  std::int32_t eventId = 0;
  FileTime created = 0;  // 0 when the event has none
  // One entry per Data element with a Name attribute, in document order.
  std::vector<std::u16string> dataNames;
  std::vector<std::u16string> dataValues;

  void clear();
  // The value of the last Data entry named `name` (ignoring case).
  std::optional<std::u16string_view> dataValue(std::u16string_view name) const;
};

// "2021-03-04T10:20:30.1234567Z" as a FILETIME; 0 when the date is not valid.
FileTime parseSystemTime(std::u16string_view text);

// Reads the event in `text` into `record` (cleared first). The text is taken as it comes: tags
// and text in any case, entity references decoded, blanks in text collapsed and trimmed.
void parseEventXml(std::u16string_view text, EventXmlRecord& record);

}  // namespace korvane::formats::eventxml
