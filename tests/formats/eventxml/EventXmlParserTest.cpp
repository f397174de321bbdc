/*
 * Checks the event-XML tokenizer and the parser built on it. TextRecorder overrides the
 * tokenizer's text and tag-end hooks so each scanText call leaves what was reported in two
 * vectors. parseEventXml is checked to fill an EventXmlRecord with the System part's event ID and
 * creation time and its named Data values. decodeEntities and parseSystemTime are also called
 * directly.
 */
#include "formats/eventxml/EventXmlParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/eventxml/XmlTokenizer.h"
#include "testlib/CalendarTime.h"

namespace korvane::formats::eventxml {
namespace {

// Records every text report with the tag it belongs to.
class TextRecorder : public XmlTokenizer {
 public:
  // Tag name and decoded content for each text report, in the order the tokenizer gives them.
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  // Tag name and tagKind at each tag end; TagsAttributesAndQuotes expects 1 for an opening tag, 2
  // for a closing one and 3 for a self-closing one.
  std::vector<std::pair<std::u16string, int>> tags;

 protected:
  void onText() override { texts.emplace_back(tagName(), content()); }
  bool onTagEnd() override {
    tags.emplace_back(tagName(), tagKind());
    return true;
  }
};

// Pairs dataNames and dataValues by index, so it relies on both vectors having the same length.
std::vector<std::pair<std::u16string, std::u16string>> namedData(const EventXmlRecord& record) {
  std::vector<std::pair<std::u16string, std::u16string>> data;
  for (std::size_t i = 0; i < record.dataNames.size(); ++i) data.emplace_back(record.dataNames[i], record.dataValues[i]);
  return data;
}

using korvane::testing::at;

TEST(XmlTokenizer, TextContentIsDecodedTrimmedAndCollapsed) {
  struct Case {
    std::u16string xml, text;
  };
  // Inner whitespace collapses to one space and ends are trimmed. Entity names match in any case
  // (&LT;). A hex reference outside the decoded ones and an unknown entity pass through as
  // written. Only the text before a comment is the first report.
  const std::vector<Case> cases = {
      {u"<a>  a \n  b  </a>", u"a b"},
      {u"<a>Home&amp;Work</a>", u"Home&Work"},
      {u"<a>&#x41;&#65;&#x263A;&bogus;</a>", u"AA&#x263A;&bogus;"},
      {u"<a>&LT;x&GT; &quot;&apos;</a>", u"<x> \"'"},
      {u"<a>x<!-- <b>hidden</b> -->y</a>", u"x"},
  };
  for (const auto& c : cases) {
    TextRecorder recorder;
    recorder.scanText(c.xml);
    // The failure message narrows each UTF-16 unit to a char, which is enough for these ASCII
    // inputs.
    ASSERT_FALSE(recorder.texts.empty()) << std::string(c.xml.begin(), c.xml.end());
    EXPECT_EQ(recorder.texts.front().second, c.text);
  }
  // With both flags set, decodeEntities trims and collapses as scanText does.
  EXPECT_EQ(decodeEntities(u"  a  b  ", true, true), u"a b");
  // The space that &nbsp; decodes to is not merged with the real space after it, so two spaces
  // remain.
  EXPECT_EQ(decodeEntities(u"a&nbsp; b", true, true), u"a  b");
}

TEST(XmlTokenizer, TagsAttributesAndQuotes) {
  TextRecorder recorder;
  // The quoted '>' inside Name does not end the tag, Other's value is unquoted, and the spaces
  // inside "< / End >" are tolerated.
  recorder.scanText(u"<Data Name='a>b' Other=x>v</Data><Empty/>< / End >tail");
  ASSERT_EQ(recorder.tags.size(), 4u);
  EXPECT_EQ(recorder.tags[0], std::make_pair(std::u16string(u"Data"), 1));
  EXPECT_EQ(recorder.texts[0], std::make_pair(std::u16string(u"Data"), std::u16string(u"v")));
  EXPECT_EQ(recorder.tags[1], std::make_pair(std::u16string(u"Data"), 2));
  EXPECT_EQ(recorder.tags[2], std::make_pair(std::u16string(u"Empty"), 3));
  EXPECT_EQ(recorder.tags[3], std::make_pair(std::u16string(u"End"), 2));
  EXPECT_EQ(recorder.texts.size(), 1u);  // text after the last '>' is never reported
}

TEST(EventXmlParser, CollectsIdTimeAndNamedData) {
  EventXmlRecord record;
  // Two Data elements share the name SSID. Reason is empty and one Data has no Name; neither
  // reaches dataNames, as the expected list shows.
  parseEventXml(
      u"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System>"
      u"<EventID Qualifiers='16384'>8001</EventID>"
      u"<TimeCreated SystemTime='2021-03-04T10:20:30.1234567Z'/></System>"
      u"<EventData><Data Name='SSID'>Home&amp;Work</Data><Data Name=\"Reason\"></Data>"
      u"<Data>unnamed</Data><Data Name='SSID'>Second</Data></EventData></Event>",
      record);
  EXPECT_EQ(record.eventId, 8001);
  // The seven fraction digits are added unchanged to the whole-second value from at().
  EXPECT_EQ(record.created, at(2021, 3, 4, 10, 20, 30) + 1234567);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"SSID", u"Home&Work"},
                                                                           {u"SSID", u"Second"}};
  EXPECT_EQ(namedData(record), expected);
  // The lookup ignores case: "ssid" finds the entries stored as "SSID".
  EXPECT_EQ(record.dataValue(u"ssid"), u"Second");  // the last of that name
  EXPECT_FALSE(record.dataValue(u"Reason"));        // an empty value is no entry

  // The same record is reused, so this also shows that parsing clears the time and Data lists left
  // from the previous call.
  parseEventXml(u"<Event><System><EventID>8001</EventID></System></Event>", record);
  EXPECT_EQ(record.eventId, 8001);
  EXPECT_EQ(record.created, 0u);  // no TimeCreated
  EXPECT_TRUE(record.dataNames.empty());

  // The event's own identifier and time are the System part's, whatever the payload names so.
  parseEventXml(u"<Event><System><EventID>1108</EventID><TimeCreated SystemTime='2015-08-24T07:14:19Z'/>"
                u"</System><UserData><EventProcessingFailure><EventID>4647</EventID>"
                u"<TimeCreated SystemTime='2001-01-01T00:00:00Z'/></EventProcessingFailure></UserData></Event>",
                record);
  EXPECT_EQ(record.eventId, 1108);
  EXPECT_EQ(record.created, at(2015, 8, 24, 7, 14, 19));
  // An impossible date such as February 30 gives 0 instead of a rolled-over time.
  EXPECT_EQ(parseSystemTime(u"2021-02-30T00:00:00Z"), 0u);
  // A negative seconds field counts as zero seconds instead of failing the whole value.
  EXPECT_EQ(parseSystemTime(u"2021-03-04T10:20:-5Z"), at(2021, 3, 4, 10, 20, 0));
}

}  // namespace
}  // namespace korvane::formats::eventxml
