// A file's times in the offline installation are the host file's, as FILETIMEs: on Linux from
// the file's status, on Windows from the system (the standard library's file clock there does
// not count from 1601).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/image/ImageFileSystem.h"
#include "testlib/TestFiles.h"

namespace korvane::platform::image {
namespace {

TEST(HostFileTimes, AFilesWriteTimeIsItsFileTime) {
  testing::TempFolder folder;
  const auto file = folder.write("Windows/minidump/Mini1.dmp", std::string("dump"));
  // 2026-12-10 02:37:01 UTC.
  const auto written = std::chrono::sys_seconds{std::chrono::seconds{1796870221}};
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::from_sys(written));
  FindRecord record;
  ASSERT_TRUE(findRecordOf(file, record));
  const FileTime expected = (1796870221ULL + 11644473600ULL) * 10000000ULL;
  EXPECT_EQ(record.lastWriteTime, expected);
  EXPECT_EQ(record.size, 4u);
}

}  // namespace
}  // namespace korvane::platform::image
