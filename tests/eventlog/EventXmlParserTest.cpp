/*
 * Exercises the XML event path. XmlTokenizer's text decoding and tag kinds are checked first, then
 * EventXmlParser's extraction of id, creation time and named data, and last WlanEventReader's
 * mapping of event ids and data names to WlanEventRecord. TextRecorder logs every text callback
 * with its enclosing tag and every tag end with its kind. Collecting logs what each parsed event
 * hands to onEvent. WlanRecorder keeps every record the WLAN reader passes on, so the tests count
 * and inspect what was dropped or filled.
 */
#include "eventlog/EventXmlParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/TimeConvert.h"
#include "eventlog/WlanEventReader.h"
#include "testlib/CalendarTime.h"

namespace korvane {
namespace {

// Records every text report with the tag it belongs to.
class TextRecorder : public XmlTokenizer {
 public:
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  // Tag kinds as the tests expect them: 1 for an opening tag, 2 for a closing tag, 3 for a
  // self-closing one.
  std::vector<std::pair<std::u16string, int>> tags;

 protected:
  void onText() override { texts.emplace_back(tagName(), content()); }
  bool onTagEnd() override {
    tags.emplace_back(tagName(), tagKind());
    return true;
  }
};

class Collecting : public EventXmlParser {
 public:
  std::vector<std::pair<std::int32_t, FileTime>> events;
  std::vector<std::vector<std::pair<std::u16string, std::u16string>>> data;

 protected:
  bool onEvent(const EventXmlRecord& record) override {
    events.emplace_back(record.eventId, record.created);
    data.emplace_back();
    // Names and values are paired by index, with getOrEmpty covering a values list shorter than
    // the names.
    for (int i = 0; i < record.dataNames.count(); ++i)
      data.back().emplace_back(record.dataNames.getOrEmpty(i), record.dataValues.getOrEmpty(i));
    return true;
  }
};

using korvane::testing::at;

TEST(XmlTokenizer, TextContentIsDecodedTrimmedAndCollapsed) {
  struct Case {
    std::u16string xml, text;
  };
  // Runs of whitespace collapse to one space and the ends are trimmed. Named entities match
  // case-insensitively (&LT;). &#x41; and &#65; both become "A", while &#x263A; and an unknown
  // entity stay literal. Text stops at a comment, so the first report is only "x".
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
    ASSERT_FALSE(recorder.texts.empty()) << std::string(c.xml.begin(), c.xml.end());
    EXPECT_EQ(recorder.texts.front().second, c.text);
  }
  // &nbsp; becomes a space that is not merged with the following one, leaving two spaces.
  EXPECT_EQ(decodeEntities(u"  a  b  ", true, true), u"a b");
  EXPECT_EQ(decodeEntities(u"a&nbsp; b", true, true), u"a  b");
}

TEST(XmlTokenizer, TagsAttributesAndQuotes) {
  TextRecorder recorder;
  // The quoted value 'a>b' keeps its '>', whereas the unquoted x ends at '>'. Spaces inside "< /
  // End >" still yield a closing tag named End.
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
  Collecting parser;
  ASSERT_TRUE(parser.parseEvent(
      u"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System>"
      u"<EventID Qualifiers='16384'>8001</EventID>"
      u"<TimeCreated SystemTime='2021-03-04T10:20:30.1234567Z'/></System>"
      u"<EventData><Data Name='SSID'>Home&amp;Work</Data><Data Name=\"Reason\"></Data>"
      u"<Data>unnamed</Data><Data Name='SSID'>Second</Data></EventData></Event>"));
  ASSERT_EQ(parser.events.size(), 1u);
  EXPECT_EQ(parser.events[0].first, 8001);
  // The seven fractional digits are 100-ns ticks added to the whole second.
  EXPECT_EQ(parser.events[0].second, at(2021, 3, 4, 10, 20, 30) + 1234567);
  // The unnamed Data and the empty Reason do not reach the record. Both SSID entries are kept in
  // document order.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"SSID", u"Home&Work"},
                                                                           {u"SSID", u"Second"}};
  EXPECT_EQ(parser.data[0], expected);

  ASSERT_TRUE(parser.parseEvent(u"<Event><System><EventID>8001</EventID></System></Event>"));
  EXPECT_EQ(parser.events.size(), 1u);  // no TimeCreated: not passed on
  // An impossible date gives 0, and a negative seconds field is taken as 0 rather than rejecting
  // the time.
  EXPECT_EQ(parseSystemTime(u"2021-02-30T00:00:00Z"), 0u);
  EXPECT_EQ(parseSystemTime(u"2021-03-04T10:20:-5Z"), at(2021, 3, 4, 10, 20, 0));
}

class WlanRecorder : public WlanEventReader {
 public:
  std::vector<WlanEventRecord> records;

 protected:
  bool onWlanEvent(const WlanEventRecord& record) override {
    records.push_back(record);
    return true;
  }
};

TEST(WlanEventReader, KindsAndTheAdapterFallback) {
  WlanRecorder reader;
  auto event = [](int id, const std::u16string& data) {
    const std::string number = std::to_string(id);
    return u"<Event><System><EventID>" + std::u16string(number.begin(), number.end()) +
           u"</EventID><TimeCreated SystemTime='2021-03-04T10:20:30Z'/></System><EventData>" + data +
           u"</EventData></Event>";
  };
  // Of the five events parsed, 8000 is the one not passed on, while 8002 is reported even with no
  // data.
  reader.parseEvent(event(8001, u"<Data Name='SSID'>Office</Data><Data Name='Adapter'>Intel AX201</Data>"
                                u"<Data Name='AuthenticationAlgorithm'>WPA2-Personal</Data>"));
  reader.parseEvent(event(8003, u"<Data Name='SSID'>Office</Data><Data Name='InterfaceDescription'>NIC</Data>"));
  reader.parseEvent(event(8000, u"<Data Name='SSID'>ignored</Data>"));
  reader.parseEvent(event(8002, u""));
  reader.parseEvent(event(11001, u"<Data Name='SSID'>" + std::u16string(200, u'x') + u"</Data>"));
  ASSERT_EQ(reader.records.size(), 4u);
  EXPECT_EQ(reader.records[0].kind, WlanEventRecord::Connected);
  // Either an Adapter or an InterfaceDescription entry fills interfaceDescription.
  EXPECT_EQ(reader.records[0].interfaceDescription, u"Intel AX201");
  EXPECT_EQ(reader.records[0].authenticationAlgorithm, u"WPA2-Personal");
  EXPECT_EQ(reader.records[1].kind, WlanEventRecord::Disconnected);
  EXPECT_EQ(reader.records[1].interfaceDescription, u"NIC");
  EXPECT_EQ(reader.records[2].kind, WlanEventRecord::ConnectFailed);
  EXPECT_EQ(reader.records[3].kind, WlanEventRecord::Other11001);
  // A 200-character SSID is cut to 126 characters.
  EXPECT_EQ(reader.records[3].ssid.size(), 126u);
}

}  // namespace
}  // namespace korvane
