/*
 * Writes shortcut files from LnkFile descriptions and checks each one against three readers:
 * pylnk, lnkinfo, and the project's own shortcut reader with its target resolution. linkCases
 * supplies four shortcuts, from one with every field set to one that holds only a virtual item-ID
 * list, and each case carries the text pylnk should print and the target the reader should
 * resolve. The pylnk and lnkinfo tests skip when those tools are not installed, while the reader
 * test always runs. FatDateTime checks the timestamp packing on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "Oracle.h"
#include "base/Text.h"
#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/LnkWriter.h"

namespace korvane::testing {
namespace {

constexpr std::uint64_t kTime = 132000000000000000ULL;  // 2019-04-17 18:40:00
// FILETIME counts 100-nanosecond ticks, so one second is 10,000,000 ticks, and kTime + kSecond
// prints as 132000000010000000 in the pylnk line.
constexpr std::uint64_t kSecond = 10000000ULL;
constexpr const char16_t* kReport = u"C:\\Users\\alice\\Documents\\Quarterly report 2019.docx";

// One parameter of the LnkFiles suite; name becomes the test-name suffix through the lambda in
// INSTANTIATE_TEST_SUITE_P.
struct LinkCase {
  const char* name;
  LnkFile link;
  std::string pylnk;                       // what pylnk reads back
  std::optional<std::u16string> target;    // the project's reader's resolved target
};

std::vector<LinkCase> linkCases() {
  std::vector<LinkCase> cases;
  LnkFile full;
  // The three times differ by whole seconds so that a swapped field in the writer or in a reader
  // shows up in the expected line.
  full.creationTime = kTime;
  full.accessTime = kTime + kSecond;
  full.writeTime = kTime + 2 * kSecond;
  full.fileSize = 1234;
  // pylnk prints attributes in decimal, so 0x21 appears as 33 in the expected text.
  full.attributes = 0x21;
  full.iconIndex = 3;
  full.idList = lnkIdListForPath(kReport, kTime, true, 1234);
  // The serial 0x1234ABCD is printed by pylnk in decimal as 305441741, and the drive type 3 and
  // label OS follow it on the local line.
  full.local = LnkLocalTarget{toUtf8(kReport), 3, 0x1234ABCD, "OS", "", true};
  full.name = u"My report";
  full.relativePath = u"..\\Documents\\Quarterly report 2019.docx";
  full.workingDirectory = u"C:\\Users\\alice\\Documents";
  full.arguments = u"/x \"quoted\"";
  full.iconLocation = u"%SystemRoot%\\system32\\shell32.dll";
  full.environmentPath = u"%USERPROFILE%\\Documents\\Quarterly report 2019.docx";
  // The expected string is exactly what kPylnkScript prints: a times line, a local line, a network
  // line and the six strings joined by '|'.
  cases.push_back({"LocalTargetWithEverything", full,
                   "132000000000000000 132000000010000000 132000000020000000 1234 33 3\n"
                   "local C:\\Users\\alice\\Documents\\Quarterly report 2019.docx 3 305441741 OS\n"
                   "network None\n"
                   "strings My report|..\\Documents\\Quarterly report 2019.docx|C:\\Users\\alice\\Documents|/x \"quoted\"|"
                   "%SystemRoot%\\system32\\shell32.dll|%USERPROFILE%\\Documents\\Quarterly report 2019.docx\n",
                   std::u16string(kReport)});

  LnkFile share;
  share.writeTime = kTime;
  share.network = LnkNetworkTarget{"\\\\SERVER\\share", "Z:", "docs\\a.txt"};
  // With a network target pylnk reports drive type and serial as 0 on the local line, whereas the
  // list-only cases below read None for them; the 32 is what the unset attributes field is
  // expected to hold.
  cases.push_back({"NetworkShare", share,
                   "0 0 132000000000000000 0 32 0\nlocal None 0 0 None\nnetwork \\\\SERVER\\share\\docs\\a.txt\n"
                   "strings None|None|None|None|None|None\n",
                   u"\\\\SERVER\\share\\docs\\a.txt"});

  // Only an item-ID list: pylnk resolves no path; the list is the truth.
  LnkFile listOnly;
  listOnly.writeTime = kTime;
  listOnly.idList = lnkIdListForPath(u"D:\\Projects\\Plan.txt", kTime);
  // The two first entries get different extension versions, so the writer is exercised with more
  // than one entry layout in a single list.
  listOnly.idList->entries[0].extensionVersion = 3;
  listOnly.idList->entries[1].extensionVersion = 7;
  cases.push_back({"ItemIdListOnly", listOnly,
                   "0 0 132000000000000000 0 32 0\nlocal None None None None\nnetwork None\n"
                   "strings None|None|None|None|None|None\n",
                   u"D:\\Projects\\Plan.txt"});

  // A virtual object: the Control Panel, no file-system path.
  LnkFile virtualTarget;
  virtualTarget.writeTime = kTime;
  // A root GUID with an empty volume and no entries; lnkinfo should then count exactly one item,
  // and resolveTarget should give no path (nullopt).
  virtualTarget.idList = LnkIdList{"{21EC2020-3AEA-1069-A2DD-08002B30309D}", "", {}};
  cases.push_back({"VirtualTarget", virtualTarget,
                   "0 0 132000000000000000 0 32 0\nlocal None None None None\nnetwork None\n"
                   "strings None|None|None|None|None|None\n",
                   std::nullopt});
  return cases;
}

// Prints one line per group of fields, in the same order and format as the pylnk strings in
// linkCases; str(None) gives the None seen for absent values.
const char* kPylnkScript = R"(
import sys, pylnk
f = pylnk.file()
f.open(sys.argv[1])
print(f.get_file_creation_time_as_integer(), f.get_file_access_time_as_integer(), f.get_file_modification_time_as_integer(),
      f.file_size, f.file_attribute_flags, f.icon_index)
print('local', f.local_path, f.drive_type, f.drive_serial_number, f.volume_label)
print('network', f.network_path)
print('strings', '|'.join(str(s) for s in (f.description, f.relative_path, f.working_directory, f.command_line_arguments,
                                          f.icon_location, f.environment_variables_location)))
)";

class LnkFiles : public ::testing::TestWithParam<LinkCase> {};

// runPython merges standard error into out.text, so a failing script shows its traceback in the
// assertion message.
TEST_P(LnkFiles, PylnkReadsEveryFieldBack) {
  KORVANE_REQUIRE_PYTHON_MODULE("pylnk");
  TempFolder folder;
  const auto path = folder.write("x.lnk", writeLnk(GetParam().link));
  const ToolOutput out = runPython(kPylnkScript, path);
  ASSERT_EQ(out.exitCode, 0) << out.text;
  EXPECT_EQ(out.text, GetParam().pylnk);
}

TEST_P(LnkFiles, LnkinfoListsTheItemLongNames) {
  KORVANE_REQUIRE_TOOL("lnkinfo");
  const LnkFile& link = GetParam().link;
  TempFolder folder;
  const auto path = folder.write("x.lnk", writeLnk(link));
  const ToolOutput out = runTool("lnkinfo", {path.string()});
  ASSERT_EQ(out.exitCode, 0) << out.text;
  // Shortcuts without an item-ID list are only required to be accepted by lnkinfo.
  if (!link.idList) return;
  // A root GUID and a volume each count as one item. For VirtualTarget this gives 1 + 0 + 0 = 1,
  // so the text searched for is "Number of items\t\t: 1".
  const std::size_t items = (link.idList->rootGuid.empty() ? 0 : 1) + (link.idList->volume.empty() ? 0 : 1) + link.idList->entries.size();
  EXPECT_NE(out.text.find("Number of items\t\t: " + std::to_string(items)), std::string::npos) << out.text;
  for (const LnkFileEntry& entry : link.idList->entries)
    EXPECT_NE(out.text.find("Long name\t\t: " + toUtf8(entry.longName) + "\n"), std::string::npos) << out.text;
}

TEST_P(LnkFiles, TheShortcutReaderResolvesTheTarget) {
  const LnkFile& link = GetParam().link;
  const Bytes bytes = writeLnk(link);
  const auto read = formats::lnk::readShellLink(formats::ByteView(bytes));
  ASSERT_TRUE(read.has_value());
  // complete presumably means the reader consumed every structure the writer emitted, not just the
  // header.
  EXPECT_TRUE(read->complete);
  EXPECT_EQ(read->header.writeTime, link.writeTime);
  EXPECT_EQ(read->header.fileSize, link.fileSize);
  EXPECT_EQ(read->header.attributes, link.attributes);
  EXPECT_EQ(read->name, link.name);
  EXPECT_EQ(read->arguments, link.arguments);
  EXPECT_EQ(read->environmentPath, link.environmentPath);
  EXPECT_EQ(read->hasIdList, link.idList.has_value());
  const auto target = formats::lnk::resolveTarget(*read);
  // Compares only the resolved path; a missing target must match a case whose target is nullopt,
  // as for VirtualTarget.
  EXPECT_EQ(target ? std::optional(target->path) : std::nullopt, GetParam().target);
}

// ValuesIn builds the four cases once, and each test name gets the case's name as its suffix, for
// example Writers/LnkFiles.PylnkReadsEveryFieldBack/NetworkShare.
INSTANTIATE_TEST_SUITE_P(Writers, LnkFiles, ::testing::ValuesIn(linkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The FAT date packs years since 1980, month and day as 39<<9 | 4<<5 | 17 in the high 16 bits. The
// time packs hour, minute and seconds/2 as 18<<11 | 40<<5 | 1 in the low 16 bits, so the 3 seconds
// become 1.
TEST(LnkWriter, FatDateTime) {
  // 2019-04-17 18:40:03 UTC: seconds in two-second steps.
  EXPECT_EQ(fatDateTime(kTime + 3 * kSecond), std::uint32_t((39 << 9 | 4 << 5 | 17) << 16 | (18 << 11 | 40 << 5 | 1)));
  // A zero FILETIME is expected to give an all-zero FAT value rather than a date before 1980.
  EXPECT_EQ(fatDateTime(0), 0u);
}

}  // namespace
}  // namespace korvane::testing
