/*
 * Checks the built-in string table and the Localisation object, which loads a language file once
 * and answers texts by number. A lookup falls back to the built-in text when no translation is
 * present or the translation is empty. The tests also cover saveLanguageFile, which writes or
 * refreshes such a file through the profile functions while keeping existing translations.
 */
#include "support/Localisation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/Text.h"
#include "support/ProfileFile.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

using testing::TempFolder;

// Converts a filesystem path to UTF-16 through its narrow string, the form the profile and
// localisation functions take.
std::u16string pathText(const std::filesystem::path& path) { return fromUtf8(path.string()); }

std::string readText(const std::filesystem::path& path) {
  const auto bytes = testing::readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Numbers 601 to 622 are the action types; 600 and 9999 are outside the table and give an empty
// text.
TEST(StringTable, HoldsEveryNumberTheProgramUses) {
  // The action descriptions, the column titles and the texts the list and the window show.
  for (int type = 1; type <= 22; ++type) EXPECT_FALSE(builtInString(600 + type).empty()) << type;
  for (int n = 1001; n <= 1006; ++n) EXPECT_FALSE(builtInString(n).empty()) << n;
  for (int n = 501; n <= 507; ++n) EXPECT_FALSE(builtInString(n).empty()) << n;
  for (int n : {4, 5, 6, 7, 8, 14, 701, 702, 703, 704, 751, 752, 761, 762, 763, 764, 765, 781, 782})
    EXPECT_FALSE(builtInString(n).empty()) << n;
  EXPECT_EQ(builtInString(604), u"Software Installation");
  EXPECT_EQ(builtInString(611), u"Software stopped responding (hang)");
  EXPECT_EQ(builtInString(1005), u"More Information");
  EXPECT_EQ(builtInString(14), u"Loading... %d");
  EXPECT_EQ(builtInString(600), u"");
  EXPECT_EQ(builtInString(9999), u"");
}

TEST(Localisation, LanguageFileLiesBesideTheProgram) {
  // The program's extension is replaced by "_lng.ini"; without an extension, as in
  // "/opt/k.d/korvane", the suffix is appended and the dot in the folder name is left alone.
  EXPECT_EQ(languageFilePath(u"C:\\Tools\\Korvane.exe"), u"C:\\Tools\\Korvane_lng.ini");
  EXPECT_EQ(languageFilePath(u"/opt/k.d/korvane"), u"/opt/k.d/korvane_lng.ini");
}

TEST(Localisation, WithoutALanguageFileEveryTextIsBuiltIn) {
  Localisation texts;
  // A file that cannot be read leaves the object unused, and every lookup falls back to the
  // built-in table.
  texts.load(u"/no/such/korvane_lng.ini");
  EXPECT_FALSE(texts.inUse());
  EXPECT_FALSE(texts.rightToLeft());
  EXPECT_EQ(texts.translatedString(1001), u"Action Time");
  // Setting kBuiltInStringFlag asks for the built-in text even when a translation exists.
  EXPECT_EQ(texts.translatedString(1001 | kBuiltInStringFlag), u"Action Time");
  // 77 has neither a translation nor a built-in text, so the result is empty.
  EXPECT_EQ(texts.translatedString(77), u"");
}

TEST(Localisation, TranslatesByNumber) {
  TempFolder folder;
  const auto file = folder.write("k_lng.ini", std::string("[General]\r\nRTL=1\r\ncharset=windows-1256\r\n"
                                                          "TranslatorName=Ada\r\nTranslatorURL=http://t.example\r\n"
                                                          "[Strings]\r\n1001=Zeit\r\n1002=\r\n604=  \"Installiert\"  \r\n"));
  Localisation texts;
  texts.load(pathText(file));
  ASSERT_TRUE(texts.inUse());
  EXPECT_TRUE(texts.rightToLeft());
  EXPECT_EQ(texts.charset(), u"windows-1256");
  EXPECT_EQ(texts.translatorName(), u"Ada");
  EXPECT_EQ(texts.translatorUrl(), u"http://t.example");
  // A view into the stored text; the lines below check that it stays valid after a rewrite of the
  // file and after 2000 further lookups.
  const std::u16string_view time = texts.translatedString(1001);
  EXPECT_EQ(time, u"Zeit");
  EXPECT_EQ(texts.translatedString(1001 | kBuiltInStringFlag), u"Action Time");  // element names stay
  EXPECT_EQ(texts.translatedString(1002), u"Description");  // an empty translation is no translation
  // The surrounding blanks and one pair of quotes are removed from the value.
  EXPECT_EQ(texts.translatedString(604), u"Installiert");
  EXPECT_EQ(texts.translatedString(1003), u"Filename");

  // Texts are kept for the life of the program: a changed file does not change them, and
  // earlier answers stay valid however many texts are looked up.
  profile::writeString(u"strings", u"1001", u"Uhrzeit", pathText(file));
  EXPECT_EQ(texts.translatedString(1001), u"Zeit");
  for (int n = 0; n < 2000; ++n) texts.translatedString(n);
  EXPECT_EQ(time, u"Zeit");
  EXPECT_EQ(texts.translatedString(622), u"Task Run");

  // Only the value "1" turns on right-to-left; "2", "yes" and an empty value leave it off. The
  // lowercase section and key names are still found.
  for (const char* rtl : {"2", "yes", ""}) {
    const auto other = folder.write("o_lng.ini", "[general]\r\nrtl=" + std::string(rtl) + "\r\n");
    Localisation more;
    more.load(pathText(other));
    EXPECT_FALSE(more.rightToLeft()) << rtl;
  }
}

TEST(Localisation, SavingKeepsTranslationsAndRefreshesTheVersion) {
  TempFolder folder;
  const auto file = folder.path() / "korvane_lng.ini";
  // A first save into a missing file writes the whole template: the [general] header, then every
  // built-in string under [strings].
  ASSERT_TRUE(saveLanguageFile(pathText(file), u"0.1.0"));
  const std::string first = readText(file);
  EXPECT_EQ(first.rfind("[general]\r\nTranslatorName=\r\nTranslatorURL=\r\nVersion=0.1.0\r\nRTL=0\r\n[strings]\r\n4=%d item(s)\r\n", 0), 0u);
  EXPECT_NE(first.find("\r\n604=Software Installation\r\n"), std::string::npos);
  EXPECT_NE(first.find("\r\n1006=File Extension\r\n"), std::string::npos);

  // A translator's work survives the second run; only new keys and the version change.
  profile::writeString(u"general", u"TranslatorName", u"Ada", pathText(file));
  profile::writeString(u"general", u"RTL", u"1", pathText(file));
  profile::writeString(u"strings", u"604", u"Installiert", pathText(file));
  profile::deleteKey(u"strings", u"1006", pathText(file));
  // The callback adds keys of its own; writeKeyIfMissing writes into the section chosen last, here
  // menu_103.
  ASSERT_TRUE(saveLanguageFile(pathText(file), u"0.2.0", [](LanguageFileWriter& writer) {
    writer.selectSection(u"menu_103");
    writer.writeKeyIfMissing(u"40001", u"&Refresh");
  }));
  EXPECT_EQ(profile::readString(u"general", u"TranslatorName", u"", 100, pathText(file)), u"Ada");
  EXPECT_EQ(profile::readString(u"general", u"RTL", u"", 100, pathText(file)), u"1");
  EXPECT_EQ(profile::readString(u"general", u"Version", u"", 100, pathText(file)), u"0.2.0");
  EXPECT_EQ(profile::readString(u"strings", u"604", u"", 100, pathText(file)), u"Installiert");
  EXPECT_EQ(profile::readString(u"strings", u"1006", u"", 100, pathText(file)), u"File Extension");
  EXPECT_EQ(profile::readString(u"menu_103", u"40001", u"", 100, pathText(file)), u"&Refresh");

  // A file whose folder does not exist cannot be saved.
  EXPECT_FALSE(saveLanguageFile(pathText(folder.path() / "missing" / "x_lng.ini"), u"1"));
}

}  // namespace
}  // namespace korvane
