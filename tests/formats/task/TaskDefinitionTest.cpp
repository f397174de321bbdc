/*
 * Checks that readTaskDefinition turns a scheduled-task XML document into its actions in document
 * order, its hidden flag and a complete flag, across text encodings, XML constructs and cut-off
 * input, and that readDynamicInfo reads records of two sizes. Each test builds document bytes with
 * utf8 or utf16, parses them through read, and compares actions through actionsOf by type and
 * identifying string. The corpus test walks every file on disk, compares fixed totals once the
 * loop ends, and also parses prefixes of every file only to run the parser on partial input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/Text.h"
#include "formats/task/DynamicInfo.h"
#include "formats/task/TaskDefinition.h"
#include "testlib/TestFiles.h"

namespace korvane::formats::task {
namespace {

using Data = std::vector<std::uint8_t>;

// Copies the string's bytes unchanged, so the text must already be UTF-8 or plain ASCII.
Data utf8(const std::string& text) { return Data(text.begin(), text.end()); }

// Writes each UTF-16 code unit as two bytes in the chosen order, after an optional byte order
// mark; for example u"A" gives FE FF 00 41 big endian and FF FE 41 00 little endian.
Data utf16(const std::u16string& text, bool bigEndian, bool mark = true) {
  Data out;
  if (mark) out = bigEndian ? Data{0xFE, 0xFF} : Data{0xFF, 0xFE};
  for (const char16_t c : text) {
    // Splits one code unit into its low and high byte; characters beyond the BMP are already two
    // surrogate units in the u16string, so they need no extra handling.
    const auto low = static_cast<std::uint8_t>(c), high = static_cast<std::uint8_t>(c >> 8);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

// Wraps the vector in a ByteView and passes error through; it defaults to null so most tests
// ignore the message.
std::optional<TaskDefinition> read(const Data& bytes, std::string* error = nullptr) {
  return readTaskDefinition(ByteView(bytes.data(), bytes.size()), error);
}

// A task document around `actions` (the inside of <Actions>).
std::string taskXml(const std::string& actions) {
  // The declaration says UTF-16 even when the tests feed this text as UTF-8, and those tests still
  // expect it to read, so the reader must not pick the encoding from this declaration alone.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <RegistrationInfo><URI>\\A\\B\\T</URI></RegistrationInfo>\n"
         "  <Actions Context=\"Author\">" +
         actions + "</Actions>\n</Task>\n";
}

// Reduces an action to its type number and the one string that identifies it, so expected values
// can be written as brace lists and compared with ==.
struct Act {
  std::uint32_t type;
  std::u16string field;  // command or class identifier
  bool operator==(const Act&) const = default;
};

std::vector<Act> actionsOf(const TaskDefinition& task) {
  std::vector<Act> out;
  // COM handler actions are identified by classId and every other type by command, so mail and
  // message actions are compared by their command, expected empty.
  for (const auto& a : task.actions) out.push_back({a.type, a.type == action_type::comHandler ? a.classId : a.command});
  return out;
}

TEST(TaskDefinition, ActionsInDocumentOrder) {
  struct Case {
    const char* what;
    std::string xml;
    std::vector<Act> actions;
  };
  // Expected type numbers are 0 for command actions, 5 for COM handlers and 6 and 7 for the mail
  // and message elements. The cases expect the five predefined entities and decimal or hexadecimal
  // character references to be expanded, with a code point past U+FFFF becoming a surrogate pair.
  // They expect unknown names, a lone surrogate, an empty reference and one without ';' to be kept
  // as written, and white space around a field to be trimmed.
  const Case cases[] = {
      {"one command", taskXml("<Exec><Command>%windir%\\tool.exe</Command><Arguments>/x</Arguments></Exec>"),
       {{0, u"%windir%\\tool.exe"}}},
      {"commands and a handler in order",
       taskXml("<Exec><Command>first.exe</Command></Exec>"
               "<ComHandler><ClassId>{DCFD3EA8-D960-4719-8206-490AE315F94F}</ClassId><Data>x</Data></ComHandler>"
               "<Exec><Command>second.exe</Command></Exec>"),
       {{0, u"first.exe"}, {5, u"{DCFD3EA8-D960-4719-8206-490AE315F94F}"}, {0, u"second.exe"}}},
      {"mail and message actions carry no path",
       taskXml("<SendEmail><Server>mx</Server></SendEmail><ShowMessage><Title>t</Title></ShowMessage>"),
       {{6, u""}, {7, u""}}},
      {"predefined entities",
       taskXml("<Exec><Command>&quot;C:\\a&amp;b\\&lt;x&gt;&apos;.exe&quot;</Command></Exec>"),
       {{0, u"\"C:\\a&b\\<x>'.exe\""}}},
      {"character references, decimal, hexadecimal and beyond the BMP",
       taskXml("<Exec><Command>caf&#233;&#xE9;&#x1F600;.exe</Command></Exec>"),
       {{0, u"caf\u00E9\u00E9\xD83D\xDE00.exe"}}},
      {"unknown and malformed references stay as written",
       taskXml("<Exec><Command>a&nbsp;b&#xD800;c&#;d&amp</Command></Exec>"), {{0, u"a&nbsp;b&#xD800;c&#;d&amp"}}},
      {"a CDATA section", taskXml("<Exec><Command><![CDATA[C:\\x&y<z>.exe]]></Command></Exec>"),
       {{0, u"C:\\x&y<z>.exe"}}},
      {"white space around the fields",
       taskXml("<Exec>\n  <Command>\n    C:\\tool.exe  \n  </Command>\n</Exec>"), {{0, u"C:\\tool.exe"}}},
      {"a command split by a comment", taskXml("<Exec><Command>C:\\to<!-- <Exec> -->ol.exe</Command></Exec>"),
       {{0, u"C:\\tool.exe"}}},
      {"an empty command action", taskXml("<Exec/><Exec><Command/></Exec>"), {{0, u""}, {0, u""}}},
      {"quoted '>' in attributes",
       taskXml("<Exec id=\"a>b\"><Command note='x>y'>run.exe</Command></Exec>"), {{0, u"run.exe"}}},
      {"namespace prefixes",
       "<t:Task xmlns:t=\"http://schemas.microsoft.com/windows/2004/02/mit/task\"><t:Actions><t:Exec>"
       "<t:Command>p.exe</t:Command></t:Exec></t:Actions></t:Task>",
       {{0, u"p.exe"}}},
      {"commands outside the actions do not count",
       "<Task><Triggers><Exec><Command>no.exe</Command></Exec></Triggers><Command>no.exe</Command>"
       "<Actions><Exec><Data><Command>no.exe</Command></Data><Command>yes.exe</Command></Exec></Actions></Task>",
       {{0, u"yes.exe"}}},
      {"a document type with an internal subset",
       "<!DOCTYPE Task [<!ENTITY x \"y\">]><Task><Actions><Exec><Command>d.exe</Command></Exec></Actions></Task>",
       {{0, u"d.exe"}}},
  };
  // Each document is fed as UTF-8; ASSERT ends the test at the first case that fails to parse,
  // because the lines below dereference task.
  for (const auto& c : cases) {
    const auto task = read(utf8(c.xml));
    ASSERT_TRUE(task) << c.what;
    // complete must be true for every case here, including the comment that hides an <Exec> tag
    // and the DOCTYPE with an internal subset.
    EXPECT_TRUE(task->complete) << c.what;
    EXPECT_EQ(actionsOf(*task), c.actions) << c.what;
  }
}

TEST(TaskDefinition, EncodingsOfTheDocument) {
  // The \xC3\xBC bytes are UTF-8 for u-umlaut; the literal is split after them so the following
  // 'b' is not taken as part of the hex escape.
  const std::string xml = taskXml("<Exec><Command>C:\\Programme\\\xC3\xBC" "ber.exe</Command></Exec>");
  // The UTF-16 documents are built from the same text through fromUtf8, so every encoding carries
  // the same document and must yield the same single action.
  const std::u16string text = fromUtf8(xml);
  const std::vector<Act> expected{{0, u"C:\\Programme\\\u00FCber.exe"}};
  const std::pair<const char*, Data> documents[] = {
      {"UTF-16LE with a mark", utf16(text, false)},
      {"UTF-16BE with a mark", utf16(text, true)},
      {"UTF-16LE without a mark", utf16(text, false, false)},
      {"UTF-8 with a mark", [&] {
         // EF BB BF is the UTF-8 byte order mark, placed ahead of the unchanged UTF-8 text.
         Data d{0xEF, 0xBB, 0xBF};
         d.insert(d.end(), xml.begin(), xml.end());
         return d;
       }()},
      {"UTF-8 without a mark", utf8(xml)},
  };
  // Only the actions are compared here; complete is not checked for the encoded variants.
  for (const auto& [what, bytes] : documents) {
    const auto task = read(bytes);
    ASSERT_TRUE(task) << what;
    EXPECT_EQ(actionsOf(*task), expected) << what;
  }
}

TEST(TaskDefinition, HiddenSetting) {
  // White space around true must be ignored, and an empty <Actions/> must still parse, yielding no
  // actions.
  const auto hidden = read(utf8("<Task><Settings><Hidden> true </Hidden></Settings><Actions/></Task>"));
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->hidden);
  EXPECT_TRUE(hidden->actions.empty());
  // A document with no <Actions> element at all still reads, with hidden false.
  const auto shown = read(utf8("<Task><Settings><Hidden>false</Hidden></Settings></Task>"));
  ASSERT_TRUE(shown);
  EXPECT_FALSE(shown->hidden);
}

TEST(TaskDefinition, WhatIsNoTask) {
  std::string error;
  // A well-formed document whose root is not <Task> is refused even though it contains an Exec
  // action, and the message must mention the missing element.
  EXPECT_FALSE(read(utf8("<Job><Actions><Exec><Command>x</Command></Exec></Actions></Job>"), &error));
  EXPECT_NE(error.find("no <Task>"), std::string::npos);
  // Empty input yields no definition rather than an empty one.
  EXPECT_FALSE(read(Data{}));
  EXPECT_FALSE(read(Data{0x01, 0x06, 0x01, 0x00, 0x9C, 0x3B, 0x2F, 0xCD}));  // a Task Scheduler 1.0 .job
  EXPECT_FALSE(read(utf8("just text")));
}

TEST(TaskDefinition, TruncatedDocumentKeepsWhatCameBefore) {
  const std::string xml =
      taskXml("<Exec><Command>one.exe</Command></Exec><Exec><Command>two.exe</Command></Exec>");
  // find gives the offset of the 't' of "two.exe", and adding 3 keeps "two", so the second command
  // is expected as that readable prefix while the first stays whole.
  const auto cut = read(utf8(xml.substr(0, xml.find("two.exe") + 3)));
  ASSERT_TRUE(cut);
  EXPECT_EQ(actionsOf(*cut), (std::vector<Act>{{0, u"one.exe"}, {0, u"two"}}));
  // Adding 4 to the offset of "<Command>two" keeps only "<Com", cutting inside the start tag; the
  // second Exec is then reported with an empty command and complete false.
  const auto insideTag = read(utf8(xml.substr(0, xml.find("<Command>two") + 4)));
  ASSERT_TRUE(insideTag);
  EXPECT_FALSE(insideTag->complete);
  EXPECT_EQ(actionsOf(*insideTag), (std::vector<Act>{{0, u"one.exe"}, {0, u""}}));
  // Each string opens a comment, CDATA section, processing instruction or end tag that never
  // closes; the reader must still return a definition, marked incomplete.
  for (const char* unterminated : {"<Task><!-- open", "<Task><![CDATA[ open", "<Task><?pi", "<Task></Ta"}) {
    const auto task = read(utf8(unterminated));
    ASSERT_TRUE(task) << unterminated;
    EXPECT_FALSE(task->complete) << unterminated;
  }
}

// Stray end tags under a deep stack of open elements: each must not search the whole stack.
TEST(TaskDefinition, DeepNestingWithStrayEndTagsStaysFast) {
  // 100000 unclosed <a> elements are followed by 100000 </b> end tags that match nothing open; if
  // each stray tag scanned the open stack, the work would grow with the product of the two counts.
  std::string xml = "<Task><Actions><Exec><Command>x.exe</Command></Exec>";
  for (int i = 0; i < 100000; ++i) xml += "<a>";
  for (int i = 0; i < 100000; ++i) xml += "</b>";
  xml += "</Actions><Actions><Exec><Command>y.exe</Command></Exec></Actions></Task>";
  const auto task = read(utf8(xml));
  ASSERT_TRUE(task);
  // Both commands must come out in order, so the Actions block after the deep stack is still
  // collected.
  EXPECT_EQ(actionsOf(*task), (std::vector<Act>{{0, u"x.exe"}, {0, u"y.exe"}}));
}

TEST(DynamicInfo, BothLayouts) {
  // Both zero-filled records share the fields at offsets 0, 4, 12 and 24; only the 36-byte one
  // gets a further 64-bit value at 28, read as lastSuccessTime.
  Data windows7(28, 0), windows10(36, 0);
  // Stores v little endian, lowest byte first, at offsets at to at + 7.
  auto put64 = [](Data& d, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  for (Data* d : {&windows7, &windows10}) {
    (*d)[0] = 3;
    put64(*d, 4, 0x01D83484AE2E8A00ULL);
    put64(*d, 12, 0x01D8349A0E5C1A00ULL);
    (*d)[24] = 0x41;
  }
  put64(windows10, 28, 0x01D8349A0F000000ULL);

  const auto seven = readDynamicInfo(ByteView(windows7.data(), windows7.size()));
  ASSERT_TRUE(seven);
  EXPECT_EQ(seven->version, 3u);
  EXPECT_EQ(seven->registrationTime, 0x01D83484AE2E8A00ULL);
  EXPECT_EQ(seven->lastRunTime, 0x01D8349A0E5C1A00ULL);
  EXPECT_EQ(seven->lastResult, 0x41u);
  // The 28-byte record has no success time, so the reader reports zero.
  EXPECT_EQ(seven->lastSuccessTime, 0u);
  const auto ten = readDynamicInfo(ByteView(windows10.data(), windows10.size()));
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->lastRunTime, 0x01D8349A0E5C1A00ULL);
  EXPECT_EQ(ten->lastSuccessTime, 0x01D8349A0F000000ULL);
  // 19 bytes are refused and 20 accepted: 20 is the end of the 64-bit value at offset 12 (12 + 8),
  // so lastResult at 24 is not needed for a record to read.
  EXPECT_FALSE(readDynamicInfo(ByteView(windows7.data(), 19)));
  EXPECT_TRUE(readDynamicInfo(ByteView(windows7.data(), 20)));
}

// Every task file of the corpus, against what an independent XML parser (Python's ElementTree)
// finds in it: 202 documents, one action each, 90 commands and 112 handlers, 54 hidden.
TEST(TaskCorpus, EveryTaskFileReads) {
  // Totals are tallied over every regular file under the task directory and compared only after
  // the loop, so one unexpected file shifts several totals at once.
  KORVANE_REQUIRE_CORPUS();
  const auto root = korvane::testing::corpusRoot() / "task";
  int documents = 0, commands = 0, handlers = 0, hidden = 0, rejected = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const auto bytes = korvane::testing::readFileBytes(entry.path());
    const auto task = read(bytes);
    if (!task) {
      ++rejected;  // the Task Scheduler 1.0 .job file
      continue;
    }
    ++documents;
    EXPECT_TRUE(task->complete) << entry.path();
    EXPECT_EQ(task->actions.size(), 1u) << entry.path();
    for (const auto& action : task->actions) {
      if (action.type == action_type::exec) {
        ++commands;
        // Every command action in the corpus must name a non-empty command.
        EXPECT_FALSE(action.command.empty()) << entry.path();
      } else if (action.type == action_type::comHandler) {
        ++handlers;
        // 38 is the length of a braced GUID such as {84F0FAE1-C27B-4F6F-807B-28CF6F96287D}: 32 hex
        // digits, four hyphens and two braces.
        EXPECT_EQ(action.classId.size(), 38u) << entry.path();
      }
    }
    // The bool adds as 0 or 1.
    hidden += task->hidden;
    // Cut anywhere, the document still reads without fault.
    for (std::size_t size = 0; size < bytes.size(); size += bytes.size() / 40 + 1)
      (void)readTaskDefinition(ByteView(bytes.data(), size));
  }
  EXPECT_EQ(documents, 202);
  EXPECT_EQ(rejected, 1);
  EXPECT_EQ(commands, 90);
  EXPECT_EQ(handlers, 112);
  EXPECT_EQ(hidden, 54);

  // Two particular files are checked for exact values: one command action, and one hidden COM
  // handler.
  const auto gameOver = korvane::testing::readFileBytes(root / "AndrewRathbun__DFIRArtifactMuseum/Win10/APTSimulatorVM/GameOver");
  const auto task = read(gameOver);
  ASSERT_TRUE(task);
  EXPECT_EQ(actionsOf(*task), (std::vector<Act>{{0, u"C:\\TMP\\mim.exe"}}));
  const auto ngen = korvane::testing::readFileBytes(
      root / "AndrewRathbun__DFIRArtifactMuseum/Win10/APTSimulatorVM/Microsoft/Windows/.NET Framework/.NET Framework NGEN v4.0.30319");
  const auto ngenTask = read(ngen);
  ASSERT_TRUE(ngenTask);
  EXPECT_TRUE(ngenTask->hidden);
  EXPECT_EQ(actionsOf(*ngenTask), (std::vector<Act>{{5, u"{84F0FAE1-C27B-4F6F-807B-28CF6F96287D}"}}));
}

}  // namespace
}  // namespace korvane::formats::task
