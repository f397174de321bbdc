// The command-line export end to end: an offline tree with both Uninstall keys, a
// configuration file beside the program, and the file the export writes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/OfflineMode.h"
#include "app/Program.h"
#include "base/Text.h"
#include "export/AnsiCodePage.h"
#include "formats/common/FileTimeText.h"
#include "platform/Platform.h"
#include "support/Time.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/TestFiles.h"

namespace korvane::app {
namespace {

using testing::HiveWriter;

constexpr FileTime kSecond = 10000000ULL;
constexpr FileTime kHour = 3600 * kSecond;

std::u16string text(const std::filesystem::path& path) { return fromUtf8(path.string()); }

std::string fileText(const std::filesystem::path& path) {
  const auto bytes = testing::readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class CommandLineExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whole seconds of this machine's clock, which the run's platform reads too.
    const auto since1970 =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    now_ = (static_cast<FileTime>(since1970) + 11644473600ULL) * kSecond;
    recent_ = now_ - 2 * kHour;
    older_ = now_ - 50 * kHour;
    oldest_ = now_ - 500 * kHour;

    HiveWriter software;
    auto& machine = software.root().key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall");
    machine.key(u"Editor")
        .lastWritten(older_)
        .string(u"DisplayName", u"Text Editor, Pro")
        .string(u"DisplayIcon", u"C:\\Program Files\\Editor\\editor.exe,0");
    machine.key(u"{6F1E0C1B-0001}").lastWritten(oldest_);
    image_.write("Windows/System32/config/SOFTWARE", software.build());
    HiveWriter user;
    user.root()
        .key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool")
        .lastWritten(recent_)
        .string(u"DisplayName", u"User \"Tool\"")
        .string(u"DisplayIcon", u"\"C:\\Users\\alice\\Tools\\tool.exe\",1");
    image_.write("Users/alice/NTUSER.DAT", user.build());
    program_ = program_folder_.path() / "korvane";
  }

  // The "Action Time" text in GMT, as the program's platform writes it.
  std::string clockText(FileTime time) {
    platform::ScopedPlatform restore(platform::current());
    CommandLine line;
    line.assign({u"/source", text(image_.path())});
    std::string error;
    installImagePlatform(offlineOptionsOf(line), text(program_), error);
    return toUtf8(timeText(time, true));
  }

  // The folder name of the image: its host when its SYSTEM hive names no computer.
  std::string hostOfImage() { return image_.path().filename().string(); }

  static std::string formats_iso(FileTime time) {
    std::string iso = formats::fileTimeIso(time);  // seven decimals; timelines have six
    iso.erase(iso.size() - 2, 1);
    return iso;
  }

  // Runs the program's modes as the Windows entry point does, with the platform of the run put
  // back afterwards.
  int run(std::vector<std::u16string> arguments) {
    platform::ScopedPlatform restore(platform::current());
    CommandLine line;
    line.assign(arguments);
    const OfflineOptions options = offlineOptionsOf(line);
    std::string error;
    if (!options.source.empty() && !installImagePlatform(options, text(program_), error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    return runBeforeWindow(line).value_or(-2);
  }

  // Runs as the Linux entry point does: the offline run's plan, and "/sort" values checked.
  int runPlanned(std::vector<std::u16string> arguments) {
    platform::ScopedPlatform restore(platform::current());
    CommandLine line;
    line.assign(arguments);
    actions::CollectionPlan plan;
    std::string error;
    if (!planOfflineRun(offlineOptionsOf(line), text(program_), plan, error)) {
      ADD_FAILURE() << error;
      return -1;
    }
    ExportSetup setup;
    setup.plan = &plan;
    setup.rejectUnknownSortColumns = true;
    return runBeforeWindow(line, setup).value_or(-2);
  }

  // A second profile, bob, with one program of his own.
  void addBob() {
    HiveWriter bob;
    bob.root()
        .key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Game")
        .lastWritten(older_ + kHour)
        .string(u"DisplayName", u"Bob's Game")
        .string(u"DisplayIcon", u"C:\\Users\\bob\\Games\\game.exe");
    image_.write("Users/bob/NTUSER.DAT", bob.build());
  }

  testing::TempFolder image_, program_folder_, output_;
  std::filesystem::path program_;
  FileTime now_ = 0, recent_ = 0, older_ = 0, oldest_ = 0;
};

TEST_F(CommandLineExport, WritesCommaDelimitedTextWithTheSavedLayout) {
  // Times in GMT; "More Information" hidden; "File Extension" moved before "Filename".
  program_folder_.write("korvane.cfg", std::string("[General]\r\nShowTimeInGMT=1\r\n"
                                                   "Columns=78 00 00 00 96 00 01 00 96 00 03 00 FA 00 04 00 "
                                                   "00 00 05 00 78 00 02 00\r\n"));
  const auto out = output_.path() / "out.csv";
  ASSERT_EQ(run({u"/source", text(image_.path()), u"/scomma", text(out)}), 0);
  // ANSI without a byte-order mark; newest first (the default sort).
  const std::string expected =
      "Action Time,Description,File Extension,Filename,Full Path\r\n" +
      clockText(recent_) + ",Software Installation,exe,tool.exe,C:\\Users\\alice\\Tools\\tool.exe\r\n" +
      clockText(older_) + ",Software Installation,exe,editor.exe,C:\\Program Files\\Editor\\editor.exe\r\n" +
      clockText(oldest_) + ",Software Installation,,,\r\n";
  EXPECT_EQ(fileText(out), expected);
}

TEST_F(CommandLineExport, SortsAsTheCommandLineSaysAndHonoursTheTimeFilter) {
  program_folder_.write("korvane.cfg", std::string("[General]\r\nShowTimeInGMT=1\r\nSaveFileEncoeding=3\r\n"));
  const auto out = output_.path() / "sorted.txt";
  // "/sort ~More Information": descending by display name.
  ASSERT_EQ(run({u"/source", text(image_.path()), u"/stab", text(out), u"/sort", u"~More Information"}), 0);
  const std::string sorted = fileText(out);
  ASSERT_EQ(sorted.substr(0, 3), "\xEF\xBB\xBF");  // UTF-8 with its mark
  const auto user = sorted.find("User \"Tool\""), editor = sorted.find("Text Editor, Pro"),
             key = sorted.find("{6F1E0C1B-0001}");
  ASSERT_NE(user, std::string::npos);
  EXPECT_LT(key, user);  // "{" after the letters, ignoring case
  EXPECT_LT(user, editor);

  // "/nosort": collection order (local machine first, in registry order); the last export
  // switch wins.
  const auto first = output_.path() / "first.xml", second = output_.path() / "second.xml";
  ASSERT_EQ(run({u"/sxml", text(first), u"/source", text(image_.path()), u"/nosort", u"/sxml", text(second)}), 0);
  EXPECT_FALSE(std::filesystem::exists(first));
  const std::string xml = fileText(second);
  EXPECT_EQ(xml.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" ?>\r\n<user_actions_and_events_list>\r\n", 0), 0u);
  EXPECT_LT(xml.find("Text Editor, Pro"), xml.find("{6F1E0C1B-0001}"));
  EXPECT_LT(xml.find("{6F1E0C1B-0001}"), xml.find("User \"Tool\""));

  // A one-day period from the configuration keeps only the recent installation.
  program_folder_.write("korvane.cfg", std::string("[General]\r\nLastTimeFilter=1\r\nUseQuickFilter=1\r\n"
                                                   "QuickFilterString=nothing matches this\r\n"));
  const auto filtered = output_.path() / "filtered.txt";
  ASSERT_EQ(run({u"/source", text(image_.path()), u"/stext", text(filtered)}), 0);
  const auto bytes = testing::readFileBytes(filtered);
  std::u16string page;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) page += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  EXPECT_NE(page.find(u"User \"Tool\""), std::u16string::npos);
  EXPECT_EQ(page.find(u"Text Editor"), std::u16string::npos);
}

TEST_F(CommandLineExport, AnotherConfigurationFileAndFailures) {
  const auto cfg = output_.write("elsewhere.cfg", std::string("[General]\r\nShowTimeInGMT=1\r\n"
                                                              "Columns=00 00 00 00 00 00 01 00 00 00 02 00 "
                                                              "00 00 03 00 96 00 04 00 00 00 05 00\r\n"));
  const auto out = output_.path() / "names.csv";
  // Only "More Information" is shown; "/sort 0" names the first visible column.
  ASSERT_EQ(run({u"/cfg", text(cfg), u"/source", text(image_.path()), u"/scomma", text(out), u"/sort", u"0"}), 0);
  EXPECT_EQ(fileText(out), "More Information\r\n\"Text Editor, Pro\"\r\n\"User \"\"Tool\"\"\"\r\n{6F1E0C1B-0001}\r\n");
  EXPECT_FALSE(std::filesystem::exists(program_folder_.path() / "korvane.cfg"));  // only read, never written

  // A file that cannot be created: the export fails and the run says so with status 1.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({u"/source", text(image_.path()), u"/shtml", text(output_.path() / "no" / "such" / "r.html")}), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
  EXPECT_NE(said.find("Error 3: "), std::string::npos) << said;  // the system's text follows

  // An export switch as the last argument is no export: the window would start.
  CommandLine line;
  line.assign({u"/shtml"});
  EXPECT_FALSE(runCommandLineExport(line).switchFound);
  line.assign({u"a", u"/shtml"});
  EXPECT_FALSE(runCommandLineExport(line).switchFound);
}

TEST_F(CommandLineExport, SavesTheLanguageTemplateBesideTheProgram) {
  const std::filesystem::path program = program_;
  {
    platform::ScopedPlatform restore(platform::current());
    CommandLine line;
    line.assign({u"/source", text(image_.path()), u"/savelangfile"});
    std::string error;
    ASSERT_TRUE(installImagePlatform(offlineOptionsOf(line), text(program), error)) << error;
    EXPECT_EQ(runBeforeWindow(line), std::optional<int>(0));
  }
  const std::string written = fileText(program_folder_.path() / "korvane_lng.ini");
  EXPECT_EQ(written.rfind("[general]\r\nTranslatorName=\r\nTranslatorURL=\r\nVersion=", 0), 0u);
  EXPECT_NE(written.find("\r\n1001=Action Time\r\n"), std::string::npos);
}

#ifndef _WIN32
// The names outside Windows-1252 that the default comma-delimited export kept losing on Linux:
// there "ANSI" is UTF-8 unless a Windows code page is chosen.
TEST_F(CommandLineExport, DefaultCommaDelimitedTextKeepsEveryName) {
  HiveWriter user;
  user.root()
      .key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Viewer")
      .lastWritten(recent_)
      .string(u"DisplayName", u"\u05EA\u05DE\u05D5\u05E0\u05D5\u05EA \u00E9chantillons")
      .string(u"DisplayIcon", u"C:\\Users\\alice\\\u05EA\u05DE\u05D5\u05E0\u05D4.jpg");
  image_.write("Users/alice/NTUSER.DAT", user.build());
  const auto out = output_.path() / "names.csv";
  ASSERT_EQ(runPlanned({u"/source", text(image_.path()), u"/scomma", text(out), u"/sort", u"~Action Time"}), 0);
  const std::string utf8 = fileText(out);
  EXPECT_NE(utf8.find("\u05EA\u05DE\u05D5\u05E0\u05D4.jpg,C:\\Users\\alice\\\u05EA\u05DE\u05D5\u05E0\u05D4.jpg,"
                      "\u05EA\u05DE\u05D5\u05E0\u05D5\u05EA \u00E9chantillons,jpg\r\n"),
            std::string::npos)
      << utf8;
  EXPECT_NE(utf8.substr(0, 3), "\xEF\xBB\xBF");  // "ANSI": no byte-order mark

  // A Windows code page, as the Windows program writes it: what it lacks becomes "?".
  ASSERT_TRUE(exporting::setAnsiEncoding(exporting::windowsCodePageEncoding(1252)));
  ASSERT_EQ(runPlanned({u"/source", text(image_.path()), u"/scomma", text(out), u"/sort", u"~Action Time"}), 0);
  EXPECT_NE(fileText(out).find("?????.jpg,C:\\Users\\alice\\?????.jpg,?????? \xE9" "chantillons,jpg\r\n"),
            std::string::npos);
  ASSERT_TRUE(exporting::setAnsiEncoding("UTF-8"));
  EXPECT_EQ(exporting::windowsCodePageEncoding(99999), "");
}
#endif

TEST_F(CommandLineExport, EveryUserReadInTurnWithTheUserColumn) {
  addBob();
  program_folder_.write("korvane.cfg", std::string("[General]\r\nShowTimeInGMT=1\r\n"));
  const auto out = output_.path() / "users.csv";
  ASSERT_EQ(runPlanned({u"/source", text(image_.path()), u"/user", u"*", u"/scomma", text(out)}), 0);
  // The machine's row has no user; each profile's row names its profile. Newest first.
  const std::string expected =
      "Action Time,Description,Filename,Full Path,More Information,File Extension,User\r\n" + clockText(recent_) +
      ",Software Installation,tool.exe,C:\\Users\\alice\\Tools\\tool.exe,\"User \"\"Tool\"\"\",exe,alice\r\n" +
      clockText(older_ + kHour) + ",Software Installation,game.exe,C:\\Users\\bob\\Games\\game.exe,Bob's Game,exe,bob\r\n" +
      clockText(older_) +
      ",Software Installation,editor.exe,C:\\Program Files\\Editor\\editor.exe,\"Text Editor, Pro\",exe,\r\n" +
      clockText(oldest_) + ",Software Installation,,,{6F1E0C1B-0001},,\r\n";
  EXPECT_EQ(fileText(out), expected);

  // "/all-users" (also "--all-users") is the same; "/sort User" sorts by it; a named user reads
  // one profile.
  ASSERT_EQ(runPlanned({u"/source", text(image_.path()), u"/all-users", u"/stab", text(out), u"/sort", u"~User"}), 0);
  const auto bytes = testing::readFileBytes(out);  // UTF-16 with its mark
  std::u16string tab;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) tab += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  EXPECT_EQ(tab.rfind(u"Action Time\tDescription\tFilename\tFull Path\tMore Information\tFile Extension\tUser\t\r\n", 0), 0u);
  EXPECT_LT(tab.find(u"\tbob\t\r\n"), tab.find(u"\talice\t\r\n"));
  ASSERT_EQ(runPlanned({u"/source", text(image_.path()), u"/user", u"bob", u"/scomma", text(out)}), 0);
  const std::string bob = fileText(out);
  EXPECT_EQ(bob.find(",User"), std::string::npos);
  EXPECT_NE(bob.find("Bob's Game"), std::string::npos);
  EXPECT_EQ(bob.find("tool.exe"), std::string::npos);
}

TEST_F(CommandLineExport, ManyInstallationsIntoOneTimelineWithTheirHosts) {
  // Two hosts: one names itself in its SYSTEM hive, the other is known by its folder.
  testing::TempFolder hosts;
  for (const auto* folder : {"case-17", "laptop"}) {
    HiveWriter software;
    software.root()
        .key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Agent")
        .lastWritten(older_)
        .string(u"DisplayName", u"Agent on " + fromUtf8(folder));
    hosts.write(std::string(folder) + "/Windows/System32/config/SOFTWARE", software.build());
  }
  HiveWriter system;
  system.root().key(u"Select").dword(u"Current", 1);
  system.root().key(u"ControlSet001\\Control\\ComputerName\\ComputerName").string(u"ComputerName", u"WS-FINANCE-02");
  hosts.write("case-17/Windows/System32/config/SYSTEM", system.build());
  hosts.write("notes/readme.txt", std::string("not an installation"));

  const auto out = output_.path() / "hosts.jsonl";
  ASSERT_EQ(runPlanned({u"/sources", text(hosts.path()), u"/sjsonl", text(out), u"/sort", u"Host"}), 0);
  const std::string expected =
      "{\"message\":\"Software Installation: Agent on laptop\",\"datetime\":\"" + formats_iso(older_) +
      "\",\"timestamp_desc\":\"Key last written\",\"action\":\"Software Installation\",\"filename\":\"\","
      "\"path\":\"\",\"info\":\"Agent on laptop\",\"extension\":\"\",\"host\":\"laptop\"}\n"
      "{\"message\":\"Software Installation: Agent on case-17\",\"datetime\":\"" + formats_iso(older_) +
      "\",\"timestamp_desc\":\"Key last written\",\"action\":\"Software Installation\",\"filename\":\"\","
      "\"path\":\"\",\"info\":\"Agent on case-17\",\"extension\":\"\",\"host\":\"WS-FINANCE-02\"}\n";
  EXPECT_EQ(fileText(out), expected);

  // The Host column in the other formats, after the six.
  const auto csv = output_.path() / "hosts.csv";
  ASSERT_EQ(runPlanned({u"/sources", text(hosts.path()), u"/scomma", text(csv), u"/sort", u"Host"}), 0);
  const std::string table = fileText(csv);
  EXPECT_EQ(table.rfind("Action Time,Description,Filename,Full Path,More Information,File Extension,Host\r\n", 0), 0u);
  EXPECT_NE(table.find(",Agent on laptop,,laptop\r\n"), std::string::npos) << table;
}

TEST_F(CommandLineExport, TimelineRecordsOfEveryRowWhateverTheColumns) {
  // The columns are all hidden: timelines still carry every field.
  program_folder_.write("korvane.cfg", std::string("[General]\r\nColumns=00 00 00 00 00 00 01 00 00 00 02 00 "
                                                   "00 00 03 00 00 00 04 00 00 00 05 00\r\n"));
  const auto out = output_.path() / "timeline.csv";
  ASSERT_EQ(runPlanned({u"/source", text(image_.path()), u"/stimesketch", text(out), u"/sort", u"~Action Time"}), 0);
  const std::string expected =
      "message,datetime,timestamp_desc,action,filename,path,info,extension,host\n"
      "\"Software Installation: C:\\Users\\alice\\Tools\\tool.exe (User \"\"Tool\"\")\"," + formats_iso(recent_) +
      ",Key last written,Software Installation,tool.exe,C:\\Users\\alice\\Tools\\tool.exe,\"User \"\"Tool\"\"\",exe," +
      hostOfImage() + "\n";
  EXPECT_EQ(fileText(out).substr(0, expected.size()), expected);
}

TEST_F(CommandLineExport, SortValuesThatNameNoColumn) {
  const auto out = output_.path() / "sorted.txt";
  struct Case {
    std::u16string value;
    int status;
  };
  const Case cases[] = {
      {u"Bogus", 2}, {u"~Nothing", 2}, {u"6", 2}, {u"", 2},            // no such column
      {u"5", 0},     {u"~time", 0},    {u"full path", 0}, {u"Action Time", 0},  // a position, part of a title, a title
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.value));
    std::filesystem::remove(out);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runPlanned({u"/source", text(image_.path()), u"/stext", text(out), u"/sort", c.value}), c.status);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::filesystem::exists(out), c.status == 0);
    if (c.status == 2) {
      EXPECT_NE(said.find("names no column"), std::string::npos) << said;
    }
  }
  // The Windows program keeps sorting by the first column.
  EXPECT_EQ(run({u"/source", text(image_.path()), u"/stext", text(out), u"/sort", u"Bogus"}), 0);
}

}  // namespace
}  // namespace korvane::app
