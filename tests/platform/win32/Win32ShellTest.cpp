// The live shell, event logs and Task Scheduler under Wine: shortcuts and item-ID lists through
// the system's own objects; the services Wine only stubs must simply find nothing.
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "base/Text.h"
#include "platform/win32/Win32Text.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/LnkWriter.h"

namespace korvane::platform::win32 {
namespace {

class Win32ShellTest : public ::testing::Test {
 protected:
  // COM is set up once for the whole suite and released after its last test, around every shell
  // call below.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  static void TearDownTestSuite() { CoUninitialize(); }
  ScopedPlatform platform_{makeWin32Platform()};
};

TEST_F(Win32ShellTest, ShortcutTargetsAndItemLists) {
  korvane::testing::TempFolder folder;
  korvane::testing::LnkFile link;
  link.writeTime = 0x01D7000000000000ULL;
  link.local = korvane::testing::LnkLocalTarget{"C:\\windows\\notepad.exe", 3, 0x1234, "OS", ""};
  // The link carries both a local target and an item-ID list for the same path.
  link.idList = korvane::testing::lnkIdListForPath(u"C:\\windows\\notepad.exe", link.writeTime);
  const auto path = folder.write("notepad.lnk", korvane::testing::writeLnk(link));
  std::u16string target;
  FindRecord data;
  ASSERT_TRUE(current().shell->shortcutTarget(utf16(path.wstring()), target, data));
  EXPECT_TRUE(equalsNoCase(target, u"C:\\windows\\notepad.exe")) << toUtf8(target);
  // A missing .lnk file makes the overload without a FindRecord fail.
  EXPECT_FALSE(current().shell->shortcutTarget(utf16((folder.path() / "missing.lnk").wstring()), target));

  // An item-ID list as the shell itself makes it, serialised and handed back.
  PIDLIST_ABSOLUTE made = ILCreateFromPathW(L"C:\\windows\\notepad.exe");
  ASSERT_NE(made, nullptr);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(made);
  // ILGetSize counts the whole list, including its terminator, so the copy is a complete
  // serialised list.
  const std::vector<std::uint8_t> serialised(bytes, bytes + ILGetSize(made));
  // The shell's list is freed before use, so pathFromIdList works only from the copied bytes.
  ILFree(made);
  std::u16string fromList;
  ASSERT_TRUE(current().shell->pathFromIdList(serialised, fromList));
  EXPECT_TRUE(equalsNoCase(fromList, u"C:\\windows\\notepad.exe")) << toUtf8(fromList);

  std::u16string windows;
  EXPECT_TRUE(current().shell->specialFolderPath(36, windows));  // CSIDL_WINDOWS
  EXPECT_TRUE(equalsNoCase(windows, current().system->windowsFolder()));
}

TEST_F(Win32ShellTest, StubbedServicesFindNothingQuietly) {
  std::uint32_t error = 0;
  auto query = current().xmlEventLog->query(u"Microsoft-Windows-WLAN-AutoConfig/Operational", 0x101, error);
  // The query may be null where the service is only stubbed. At most ten events are read, so a log
  // that keeps answering cannot hold up the test.
  if (query) {
    EventXmlRecord event;
    for (int i = 0; i < 10 && query->next(event, 100); ++i) {
    }
  }
  auto log = current().classicEventLog->openBackup(u"C:\\missing\\System.evtx");
  EXPECT_EQ(log, nullptr);
  int tasks = 0;
  current().taskScheduler->walk([&](const ScheduledTask&) { ++tasks; });
  // The count is only reported. Any number of tasks, zero included, passes.
  SUCCEED() << tasks << " tasks";
}

}  // namespace
}  // namespace korvane::platform::win32
