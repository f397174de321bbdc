// The live platform's files, folders and time, exercised under Wine.
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "platform/win32/Win32Text.h"
#include "support/FileFinder.h"
#include "support/Paths.h"
#include "support/Time.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::win32 {
namespace {

class Win32PlatformTest : public ::testing::Test {
 protected:
  // Declared before folder_, so the platform is built before the temporary folder and destroyed
  // after it.
  ScopedPlatform platform_{makeWin32Platform()};
  korvane::testing::TempFolder folder_;
  // Turns the temporary folder's wide path into the UTF-16 text that the platform calls take.
  std::u16string folderText() const { return utf16(folder_.path().wstring()); }
};

TEST_F(Win32PlatformTest, SystemFoldersAndProgramLocation) {
  EXPECT_TRUE(endsWithNoCase(windowsFolder(), u"\\windows"));
  EXPECT_TRUE(startsWithNoCase(systemFolder(), windowsFolder()));
  // A native process sees its own system folder; only a 32-bit process on a 64-bit system is
  // sent to Sysnative.
  if (current().system->isWow64Process()) EXPECT_EQ(nativeSystemFolder(), windowsFolder() + u"\\Sysnative");
  else EXPECT_EQ(nativeSystemFolder(), systemFolder());
  EXPECT_TRUE(endsWithNoCase(programPath(), u".exe"));
  EXPECT_EQ(programFolder() + u"\\" + std::u16string(fileNamePart(programPath())), programPath());
  EXPECT_EQ(current().system->expandEnvironmentStrings(u"%SystemRoot%"), windowsFolder());
  EXPECT_GE(current().system->osVersion().major, 5u);
}

TEST_F(Win32PlatformTest, FindWriteAndMapFiles) {
  folder_.write("b.evtx", "B");
  folder_.write("A.evtx", "AA");
  folder_.write("c.evtx", "CCC");
  // A folder named d.evtx also matches the pattern, so the count of 3 below shows that listing
  // keeps files only.
  std::filesystem::create_directories(folder_.path() / "d.evtx");
  StringList list;
  listFilesSorted(list, u"*.evtx", folderText());
  ASSERT_EQ(list.count(), 3);
  EXPECT_TRUE(endsWithNoCase(list.getOrEmpty(0), u"\\A.evtx"));
  EXPECT_TRUE(endsWithNoCase(list.getOrEmpty(2), u"\\c.evtx"));

  std::uint32_t error = 0;
  const std::u16string out = folderText() + u"\\out.bin";
  {
    auto file = createForWriting(out, error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(writeWideText(*file, u"hi"));
  }
  const auto file = openForReading(out);
  ASSERT_TRUE(file);
  // "hi" written as UTF-16 with no terminator is four bytes: 'h', 0, 'i', 0.
  ASSERT_EQ(file->size(), 4u);
  std::uint8_t bytes[3] = {};
  // Three bytes from offset 1 cover offsets 1 to 3, which hold 0, 'i' and 0.
  ASSERT_TRUE(file->readAt(1, bytes));
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[1], 'i');
  // Three bytes from offset 2 would need offset 4, which is past the four-byte size, so the whole
  // read fails.
  EXPECT_FALSE(file->readAt(2, bytes));  // past the end
  EXPECT_TRUE(fileExists(out));
  EXPECT_FALSE(createForWriting(folderText() + u"\\missing\\x.txt", error));
  EXPECT_EQ(error, 3u);  // ERROR_PATH_NOT_FOUND
  EXPECT_FALSE(openForReading(folderText() + u"\\nothing"));
}

TEST_F(Win32PlatformTest, TimeTextComesFromTheUsersFormats) {
  SystemTime t;
  t.year = 2021, t.month = 7, t.day = 1, t.hour = 12;
  const FileTime noon = *fileTimeOfCalendar(t);
  const std::u16string text = timeText(noon, true);
  EXPECT_NE(text.find(u"2021"), std::u16string::npos);
  // A time of zero gives empty text rather than a formatted date.
  EXPECT_EQ(timeText(0, true), u"");
  EXPECT_EQ(localToUtc(utcToLocal(noon)), noon);
  // The live clock must read later than noon on 1 July 2021.
  EXPECT_GT(current().clock->now(), noon);
}

}  // namespace
}  // namespace korvane::platform::win32
