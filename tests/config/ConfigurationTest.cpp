/*
 * Checks the settings file layer: where the file sits beside the program, what a fresh Settings
 * holds, and how saveConfiguration and loadConfiguration write and read the keys. Saving rewrites
 * the file as one [General] section in a fixed key order, and a missing or damaged file falls back
 * to the defaults. Both calls take an optional callback that receives the SettingsStore, so the
 * caller can exchange its own keys in the same pass. On save those keys land after WinPos. The
 * last test drives ProfileSettingsStore and its byte-text helpers directly.
 */
#include "config/Configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Text.h"
#include "config/ProfileSettingsStore.h"
#include "testlib/TestFiles.h"

namespace korvane::config {
namespace {

using testing::TempFolder;

// Converts through the narrow path string and fromUtf8, because the configuration calls take
// UTF-16 paths.
std::u16string pathText(const std::filesystem::path& path) { return fromUtf8(path.string()); }

// Reads raw bytes rather than text mode, so the CRLF line ends the writer produces survive for
// exact comparison.
std::string readText(const std::filesystem::path& path) {
  const auto bytes = testing::readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Only the last path component loses its extension: a dot in a folder name is kept, and a name
// without a dot just gains ".cfg". An empty program path yields the bare ".cfg".
TEST(Configuration, LiesBesideTheProgramWithItsOwnExtension) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"C:\\Tools\\Korvane.exe", u"C:\\Tools\\Korvane.cfg"},
      {u"C:\\Tools\\a.b.exe", u"C:\\Tools\\a.b.cfg"},
      {u"C:\\Tools\\korvane", u"C:\\Tools\\korvane.cfg"},
      {u"C:\\My.Tools\\korvane", u"C:\\My.Tools\\korvane.cfg"},  // a dot in a folder is no extension
      {u"/opt/k.d/korvane", u"/opt/k.d/korvane.cfg"},
      {u"korvane.exe", u"korvane.cfg"},
      {u"", u".cfg"},
  };
  for (const auto& [program, expected] : cases) EXPECT_EQ(configurationFilePath(program), expected);
}

TEST(Configuration, NewSettingsHoldTheDefaults) {
  const Settings s;
  EXPECT_EQ(s.showInfoTip, 1);
  EXPECT_EQ(s.readArchiveFiles, 1);
  EXPECT_EQ(s.lastTimeFilter, 0);
  EXPECT_EQ(s.lastTimeFilterValue, 1);
  EXPECT_EQ(s.lastTimeFilterUnit, 4);
  EXPECT_EQ(s.useQuickFilter, 0);
  EXPECT_EQ(s.quickFilter.text, u"");
  EXPECT_EQ(s.quickFilter.columnsMode, 1);
  EXPECT_EQ(s.quickFilter.findMode, 1);
  EXPECT_EQ(s.quickFilter.showHide, 1);
  EXPECT_EQ(s.rowColourMode, 0);

  // A flag stored as 2 is on; switching it turns it off (flipping only its lowest bit would
  // give 3, then 2: a flag that could never be switched off).
  std::int32_t flag = 2;
  EXPECT_TRUE(isOn(flag));
  toggle(flag);
  EXPECT_EQ(flag, 0);
  toggle(flag);
  EXPECT_EQ(flag, 1);
}

// The file starts with a stale [Other] section and an unknown General key; the expected text has
// neither, so saving replaces the whole file rather than merging into it.
TEST(Configuration, SavesEveryKeyInOrderAndReadsItBack) {
  TempFolder folder;
  const auto file = folder.write("Korvane.cfg", std::string("[Other]\r\nStale=1\r\n[General]\r\nOld=2\r\n"));
  Settings saved;
  saved.showGridLines = 1;
  saved.saveFilterIndex = 4;
  saved.showInfoTip = 0;
  saved.saveFileEncoding = 3;
  saved.lastTimeFilter = 1;
  saved.lastTimeFilterValue = 36;
  saved.lastTimeFilterUnit = 3;
  saved.readArchiveFiles = 0;
  saved.useQuickFilter = 1;
  saved.quickFilter = {u"say \"hi\", then", 2, 5, 2};
  // Set to a non-default value only to show it is not written: no key for it appears below, and
  // loading leaves 0.
  saved.rowColourMode = 2000;
  WindowPlacementBytes placement{};
  // Fills each byte with i * 7 modulo 256, so wrap-around is visible: i = 37 gives 259, written as
  // "03".
  for (std::size_t i = 0; i < placement.size(); ++i) placement[i] = static_cast<std::uint8_t>(i * 7);
  const auto layout = [](SettingsStore& store) {
    std::uint8_t columns[24] = {0x78, 0, 0, 0, 0x96, 0, 1, 0, 0x96, 0, 2, 0, 0xFA, 0, 3, 0, 0x96, 0, 4, 0, 0x78, 0, 5, 0};
    // Equals the default passed below, yet "Sort=4096" still appears in the file, so exchangeInt
    // writes on save even when the value matches its default.
    std::int32_t sort = 4096;
    store.exchangeBytes(u"Columns", columns, sizeof columns);
    store.exchangeInt(u"Sort", sort, 4096);
  };
  ASSERT_TRUE(saveConfiguration(pathText(file), saved, placement, layout));

  // The quick filter text is wrapped in one pair of quotes with its inner quotes left as they are,
  // and it still reads back intact. The 44 WinPos bytes are uppercase hex pairs separated by
  // spaces.
  std::string expected =
      "[General]\r\nShowGridLines=1\r\nSaveFilterIndex=4\r\nShowInfoTip=0\r\nShowTimeInGMT=0\r\n"
      "MarkOddEvenRows=0\r\nSaveFileEncoeding=3\r\nLastTimeFilter=1\r\nLastTimeFilterValue=36\r\n"
      "LastTimeFilterUnit=3\r\nReadArchiveFiles=0\r\nUseQuickFilter=1\r\n"
      "QuickFilterString=\"say \"hi\", then\"\r\nQuickFilterColumnsMode=2\r\nQuickFilterFindMode=5\r\n"
      "QuickFilterShowHide=2\r\nWinPos=00 07 0E 15 1C 23 2A 31 38 3F 46 4D 54 5B 62 69 70 77 7E 85 8C 93 9A A1 A8 AF "
      "B6 BD C4 CB D2 D9 E0 E7 EE F5 FC 03 0A 11 18 1F 26 2D\r\n"
      "Columns=78 00 00 00 96 00 01 00 96 00 02 00 FA 00 03 00 96 00 04 00 78 00 05 00\r\nSort=4096\r\n";
  EXPECT_EQ(readText(file), expected);

  Settings loaded;
  WindowPlacementBytes readPlacement;
  // Pre-filled with 0xAA so that any byte the load fails to set would show up in the comparison
  // below.
  readPlacement.fill(0xAA);
  std::uint8_t columns[24] = {};
  std::int32_t sort = 0;
  bool columnsRead = false;
  loadConfiguration(pathText(file), loaded, readPlacement, [&](SettingsStore& store) {
    columnsRead = store.exchangeBytes(u"Columns", columns, sizeof columns);
    store.exchangeInt(u"Sort", sort, 4096);
  });
  EXPECT_EQ(loaded.showGridLines, 1);
  EXPECT_EQ(loaded.saveFilterIndex, 4);
  EXPECT_EQ(loaded.showInfoTip, 0);
  EXPECT_EQ(loaded.saveFileEncoding, 3);
  EXPECT_EQ(loaded.lastTimeFilter, 1);
  EXPECT_EQ(loaded.lastTimeFilterValue, 36);
  EXPECT_EQ(loaded.lastTimeFilterUnit, 3);
  EXPECT_EQ(loaded.readArchiveFiles, 0);
  EXPECT_EQ(loaded.useQuickFilter, 1);
  EXPECT_EQ(loaded.quickFilter.text, u"say \"hi\", then");
  EXPECT_EQ(loaded.quickFilter.columnsMode, 2);
  EXPECT_EQ(loaded.quickFilter.findMode, 5);
  EXPECT_EQ(loaded.quickFilter.showHide, 2);
  EXPECT_EQ(loaded.rowColourMode, 0);  // never stored
  EXPECT_EQ(readPlacement, placement);
  EXPECT_TRUE(columnsRead);
  EXPECT_EQ(columns[12], 0xFA);
  EXPECT_EQ(sort, 4096);
}

TEST(Configuration, AMissingOrDamagedFileGivesTheDefaults) {
  TempFolder folder;
  Settings loaded;
  // Non-default values are set first to prove that a failed load resets fields instead of leaving
  // them untouched.
  loaded.showInfoTip = 0;
  loaded.lastTimeFilterUnit = 9;
  WindowPlacementBytes placement;
  placement.fill(0x55);
  // A null callback is accepted; only the fixed keys are exchanged.
  loadConfiguration(pathText(folder.path() / "missing.cfg"), loaded, placement, nullptr);
  EXPECT_EQ(loaded.showInfoTip, 1);
  EXPECT_EQ(loaded.lastTimeFilterUnit, 4);
  EXPECT_EQ(placement, WindowPlacementBytes{});  // cleared: no position is applied

  const auto file = folder.write("bad.cfg", std::string("[General]\r\nLastTimeFilterValue=12x\r\n"
                                                        "LastTimeFilterUnit=days\r\nWinPos=2C 00 00 00 01\r\n"));
  loadConfiguration(pathText(file), loaded, placement, nullptr);
  // "12x" still yields 12 because only the leading digits are parsed.
  EXPECT_EQ(loaded.lastTimeFilterValue, 12);
  EXPECT_EQ(loaded.lastTimeFilterUnit, 0);  // no leading digits
  EXPECT_EQ(placement[0], 0x2C);
  EXPECT_EQ(placement[4], 0x01);
  EXPECT_EQ(placement[5], 0x00);  // bytes the text does not cover stay cleared
}

TEST(Configuration, SavingIntoAFolderThatCannotBeWrittenFailsQuietly) {
  TempFolder folder;
  Settings settings;
  WindowPlacementBytes placement{};
  // The subfolder "no" does not exist, so the file cannot be created; the call returns false
  // instead of throwing.
  EXPECT_FALSE(saveConfiguration(pathText(folder.path() / "no" / "k.cfg"), settings, placement, nullptr));
}

TEST(ProfileSettingsStore, ExchangesBytesTextAndRealNumbers) {
  // Byte texts: pairs of characters, spaces skipped, each pair read as far as its hex digits go.
  std::uint8_t bytes[6] = {9, 9, 9, 9, 9, 9};
  // Three pairs are parsed into a six-byte buffer, and the count returned is the number written;
  // bytes past it keep their 9.
  EXPECT_EQ(textToBytes(u"78 0a  FF", bytes, 6), 3u);
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[1], 0x0A);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 9);
  // "1G" keeps its one hex digit and gives 1. "G1" starts with a non-hex digit and gives 0. A lone
  // trailing "7" still counts as a pair.
  EXPECT_EQ(textToBytes(u"1G G1 7", bytes, 6), 3u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 7);
  // Parsing stops at the given capacity of 2 even though a third pair follows.
  EXPECT_EQ(textToBytes(u"01 02 03", bytes, 2), 2u);
  const std::uint8_t source[4] = {0x00, 0xAB, 0x10, 0xFF};
  // Each byte becomes two uppercase hex digits, with single spaces between them and none at the
  // end.
  EXPECT_EQ(bytesToText(source, 4, 8192), u"00 AB 10 FF");
  EXPECT_EQ(bytesToText(source, 4, 8), u"00 AB");  // whole bytes within capacity - 1
  EXPECT_EQ(bytesToText(source, 4, 9), u"00 AB 10");  // whole bytes within capacity - 1

  TempFolder folder;
  const auto path = pathText(folder.path() / "store.ini");
  ProfileSettingsStore writer(ProfileSettingsStore::Mode::Write, path);
  double real = 3.14159;
  // Two decimal places are kept, so 3.14159 is stored as "3.14" and reads back as 3.14.
  writer.exchangeReal(u"Real", 2, real, 0);
  std::u16string text = u"plain";
  writer.exchangeText(u"Text", text, u"", 100);
  std::int16_t small = -2;
  writer.exchangeSigned16(u"Small", small, 0);
  std::uint16_t wide = 65535;
  writer.exchangeUnsigned16(u"Wide", wide, 0);
  // Removing the key after writing it drops it from the file, which is why the expected text has
  // no Text line and the reader later falls back to "gone".
  writer.removeKey(u"Text");
  EXPECT_TRUE(writer.allWritesSucceeded());
  EXPECT_EQ(readText(folder.path() / "store.ini"), "[General]\r\nReal=3.14\r\nSmall=-2\r\nWide=65535\r\n");

  ProfileSettingsStore reader(ProfileSettingsStore::Mode::Read, path);
  real = 0;
  reader.exchangeReal(u"Real", 2, real, 1.5);
  EXPECT_DOUBLE_EQ(real, 3.14);
  reader.exchangeReal(u"Missing", 2, real, 1.5);
  EXPECT_DOUBLE_EQ(real, 1.5);
  small = 0;
  reader.exchangeSigned16(u"Small", small, 0);
  EXPECT_EQ(small, -2);
  wide = 0;
  reader.exchangeUnsigned16(u"Wide", wide, 0);
  EXPECT_EQ(wide, 65535);
  reader.exchangeText(u"Text", text, u"gone", 100);
  EXPECT_EQ(text, u"gone");
  std::uint8_t none[2] = {};
  // A missing byte key reports false, letting the caller tell "absent" from "read".
  EXPECT_FALSE(reader.exchangeBytes(u"Missing", none, 2));
}

}  // namespace
}  // namespace korvane::config
