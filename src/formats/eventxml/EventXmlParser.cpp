#include "formats/eventxml/EventXmlParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "formats/eventxml/XmlTokenizer.h"

namespace korvane::formats::eventxml {
namespace {

// _wtoi: leading blanks, an optional sign, then decimal digits; 0 when there are none.
std::int64_t leadingInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000000LL) value = value * 10 + (text[i++] - u'0');
  return negative ? -value : value;
}

std::u16string_view field(std::u16string_view text, std::size_t start, std::size_t length) {
  return start < text.size() ? text.substr(start, length) : std::u16string_view();
}

// The tokenizer's reports turned into the record: the first EventID's text and the first
// TimeCreated's SystemTime (the System part comes first; an element of the same name in the
// payload, such as an EventProcessingFailure's EventID, is not the event's), and every Data
// element with a Name that holds text.
class EventXmlParser final : public XmlTokenizer {
 public:
  explicit EventXmlParser(EventXmlRecord& record) : record_(record) {}

 protected:
  bool onTagEnd() override;
  void onText() override;

 private:
  EventXmlRecord& record_;
  bool haveEventId_ = false, haveCreated_ = false;
};

}  // namespace

void EventXmlRecord::clear() {
  eventId = 0;
  created = 0;
  dataNames.clear();
  dataValues.clear();
}

std::optional<std::u16string_view> EventXmlRecord::dataValue(std::u16string_view name) const {
  for (std::size_t i = std::min(dataNames.size(), dataValues.size()); i-- > 0;)
    if (equalsNoCase(dataNames[i], name)) return dataValues[i];
  return std::nullopt;
}

FileTime parseSystemTime(std::u16string_view text) {
  std::u16string copy(untilNul(text).substr(0, 254));
  if (!copy.empty() && copy.back() == u'Z') copy.pop_back();
  SystemTime fields;
  fields.year = static_cast<std::uint16_t>(leadingInteger(field(copy, 0, 4)));
  fields.month = static_cast<std::uint16_t>(leadingInteger(field(copy, 5, 2)));
  fields.day = static_cast<std::uint16_t>(leadingInteger(field(copy, 8, 2)));
  fields.hour = static_cast<std::uint16_t>(leadingInteger(field(copy, 11, 2)));
  fields.minute = static_cast<std::uint16_t>(leadingInteger(field(copy, 14, 2)));
  FileTime time = fileTimeOfCalendar(fields).value_or(0);

  // Seconds with their fraction, as "%lf", times 10^7, printed with "%f" and read back as an
  // integer: the product's integer part after rounding to six decimals.
  const std::string seconds = toUtf8(field(copy, 17, std::u16string_view::npos));
  char* end = nullptr;
  double value = std::strtod(seconds.c_str(), &end);
  if (end == seconds.c_str()) value = 0;
  char printed[512];
  std::snprintf(printed, sizeof printed, "%f", value * 10000000.0);
  const long long ticks = std::strtoll(printed, nullptr, 10);
  if (ticks > 0) time += static_cast<FileTime>(ticks);  // a negative fraction must not wrap the time around

  return time;
}

void parseEventXml(std::u16string_view text, EventXmlRecord& record) {
  record.clear();
  EventXmlParser(record).scanText(text);
}

bool EventXmlParser::onTagEnd() {
  if (!haveCreated_ && equalsNoCase(tagName(), u"TimeCreated")) {
    if (const auto systemTime = attribute(u"SystemTime")) {
      record_.created = parseSystemTime(*systemTime);
      haveCreated_ = true;
    }
  }
  return true;
}

void EventXmlParser::onText() {
  if (equalsNoCase(tagName(), u"EventID")) {
    if (!haveEventId_) record_.eventId = static_cast<std::int32_t>(leadingInteger(content()));
    haveEventId_ = true;
  } else if (equalsNoCase(tagName(), u"Data")) {
    if (const auto name = attribute(u"Name")) {
      record_.dataNames.emplace_back(untilNul(*name));
      record_.dataValues.emplace_back(untilNul(content()));
    }
  }
}

}  // namespace korvane::formats::eventxml
