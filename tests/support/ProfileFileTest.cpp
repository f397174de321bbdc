#include "support/ProfileFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Text.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

using testing::TempFolder;

std::u16string pathText(const std::filesystem::path& path) { return fromUtf8(path.string()); }

std::string readText(const std::filesystem::path& path) {
  const auto bytes = testing::readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

struct ReadCase {
  const char* file;
  const char16_t* section;
  const char16_t* key;
  const char16_t* expected;  // read with default "DEF" and room for 10 characters
};

TEST(ProfileFile, ReadsValuesAsTheSystemDoes) {
  const ReadCase cases[] = {
      {"[General]\r\nKey=value\r\n", u"General", u"Key", u"value"},
      {"[general]\r\nKEY=value\r\n", u"GENERAL", u"key", u"value"},           // names ignore case
      {"[ General ]\r\n  Key  =  two words  \r\n", u"General", u"Key", u"two words"},  // blanks trimmed
      {"[General]\r\nKey=\t\"quoted \"\t\r\n", u"General", u"Key", u"quoted "},   // one pair of quotes removed
      {"[General]\r\nKey=\"\"twice\"\"\r\n", u"General", u"Key", u"\"twice\""},  // only one pair
      {"[General]\r\nKey='single'\r\n", u"General", u"Key", u"single"},
      {"[General]\r\nKey=\"open\r\n", u"General", u"Key", u"\"open"},           // no closing quote: kept
      {"[General]\r\nKey=0123456789abc\r\n", u"General", u"Key", u"012345678"},  // cut to room - 1
      {"[General]\r\nOther=1\r\n", u"General", u"Key", u"DEF"},                  // missing key
      {"[Other]\r\nKey=1\r\n", u"General", u"Key", u"DEF"},                      // missing section
      {"[General]\r\nKey=\r\n", u"General", u"Key", u""},                         // present but empty
      {"[General]\r\n;Key=comment\r\nKey=real\r\n", u"General", u"Key", u"real"},
      {"[General]\nKey=first\nKey=second\n", u"General", u"Key", u"first"},       // LF only; first wins
      {"[A]\r\nKey=a\r\n[General]\r\nKey=g\r\n[General]\r\nKey=later\r\n", u"General", u"Key", u"g"},
      {"Key=before any section\r\n[General]\r\n", u"General", u"Key", u"DEF"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const auto file = folder.write("case.ini", std::string(c.file));
    EXPECT_EQ(profile::readString(c.section, c.key, u"DEF", 10, pathText(file)), c.expected) << c.file;
  }
  EXPECT_EQ(profile::readString(u"General", u"Key", u"a long default", 4, pathText(folder.path() / "missing.ini")),
            u"a l");
}

TEST(ProfileFile, ReadsTheLeadingDigitsOfNumbers) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12", 12}, {" 7 ", 7}, {"42abc", 42}, {"abc", 0}, {"-5", -5}, {"+3", 3}, {"\"9\"", 9}, {"", 77},
      {"4294967295", -1},
  };
  TempFolder folder;
  for (const auto& [value, expected] : cases) {
    const auto file = folder.write("n.ini", "[General]\r\nN=" + std::string(value) + "\r\n");
    EXPECT_EQ(profile::readInt(u"General", u"N", 77, pathText(file)), expected) << value;
  }
  EXPECT_EQ(profile::readInt(u"General", u"N", 77, pathText(folder.path() / "none.ini")), 77);
}

TEST(ProfileFile, WritesCreateAndReplaceInPlace) {
  TempFolder folder;
  const auto file = folder.path() / "new.ini";
  const auto path = pathText(file);
  ASSERT_TRUE(profile::writeString(u"General", u"A", u"1", path));
  ASSERT_TRUE(profile::writeString(u"General", u"B", u"two", path));
  ASSERT_TRUE(profile::writeString(u"strings", u"5", u"x", path));
  ASSERT_TRUE(profile::writeString(u"GENERAL", u"a", u"replaced", path));  // same key, other case: kept as it was
  ASSERT_TRUE(profile::writeString(u"General", u"C", u"3", path));         // joins its section
  EXPECT_EQ(readText(file), "[General]\r\nA=replaced\r\nB=two\r\nC=3\r\n[strings]\r\n5=x\r\n");

  ASSERT_TRUE(profile::deleteKey(u"general", u"B", path));
  ASSERT_TRUE(profile::deleteKey(u"general", u"missing", path));
  EXPECT_EQ(readText(file), "[General]\r\nA=replaced\r\nC=3\r\n[strings]\r\n5=x\r\n");
  // Nothing but the file itself is left in the folder (the new file was renamed over it).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

  // A value cannot break the file into more lines.
  ASSERT_TRUE(profile::writeString(u"General", u"C", u"line\r\nbreak", path));
  EXPECT_EQ(profile::readString(u"General", u"C", u"", 100, path), u"line  break");
  EXPECT_EQ(profile::readString(u"strings", u"5", u"", 100, path), u"x");

  // Deleting from a missing file does not create it; writing into a missing folder fails.
  EXPECT_TRUE(profile::deleteKey(u"General", u"A", pathText(folder.path() / "absent.ini")));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent.ini"));
  EXPECT_FALSE(profile::writeString(u"General", u"A", u"1", pathText(folder.path() / "no" / "such.ini")));
}

TEST(ProfileFile, KeepsTheEncodingOfAnExistingFile) {
  TempFolder folder;
  // UTF-16 with its byte-order mark, as translators' language files often are.
  std::vector<std::uint8_t> utf16 = {0xFF, 0xFE};
  for (char16_t c : std::u16string(u"[strings]\r\n601=\u0417\u0430\u043f\u0443\u0441\u043a\r\n")) {
    utf16.push_back(static_cast<std::uint8_t>(c & 0xFF));
    utf16.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  const auto wide = pathText(folder.write("lang.ini", utf16));
  EXPECT_EQ(profile::readString(u"strings", u"601", u"", 100, wide), u"\u0417\u0430\u043f\u0443\u0441\u043a");
  ASSERT_TRUE(profile::writeString(u"strings", u"602", u"\u00e9t\u00e9", wide));
  const auto bytes = testing::readFileBytes(folder.path() / "lang.ini");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_EQ(profile::readString(u"strings", u"601", u"", 100, wide), u"\u0417\u0430\u043f\u0443\u0441\u043a");
  EXPECT_EQ(profile::readString(u"strings", u"602", u"", 100, wide), u"\u00e9t\u00e9");

  // A file that is not UTF-8 is read in the ANSI code page and stays in it.
  const auto ansi = pathText(folder.write("ansi.ini", std::string("[g]\r\nk=caf\xE9\r\n")));
  EXPECT_EQ(profile::readString(u"g", u"k", u"", 100, ansi), u"caf\u00e9");
  ASSERT_TRUE(profile::writeString(u"g", u"j", u"x", ansi));
  EXPECT_EQ(readText(folder.path() / "ansi.ini"), "[g]\r\nk=caf\xE9\r\nj=x\r\n");
}

TEST(ProfileFile, CreatesEmptyFilesAndTellsWhetherOneExists) {
  TempFolder folder;
  const auto file = folder.write("c.cfg", std::string("[General]\r\nA=1\r\n"));
  EXPECT_TRUE(profile::fileExists(pathText(file)));
  ASSERT_TRUE(profile::createEmptyFile(pathText(file)));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_FALSE(profile::fileExists(pathText(folder.path() / "none.cfg")));
  EXPECT_FALSE(profile::fileExists(pathText(folder.path())));  // a folder is not a file
  EXPECT_FALSE(profile::fileExists(u""));
}

}  // namespace
}  // namespace korvane
