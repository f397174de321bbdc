/*
 * Checks that ActionCollector turns each kind of source record into ActionItem values sent to an
 * ActionSink, and that the collect entry points run the sources over an offline image tree with
 * fake event logs. Recorder is the sink in every test: it stores items in arrival order and, for
 * each announced pass, the host, the user and how many items came before it, so each pass's items
 * can be found by index. The CollectOverImage fixture builds the tree, puts a ScopedPlatform over
 * it for each test, and keeps the recording logs so tests can check which logs were opened or
 * queried and in what order.
 */
#include "Fakes.h"
#include "actions/ActionCollector.h"
#include "base/Text.h"
#include "platform/image/ImagePlatform.h"
#include "platform/image/ImageRegistry.h"
#include "platform/image/ImageRoot.h"
#include "testlib/TestFiles.h"
#include "testlib/writers/DumpWriter.h"
#include "testlib/writers/HiveWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvane::actions {
namespace {

using namespace testing;

struct Recorder final : ActionSink {
  void addItem(const ActionItem& item) override { items.push_back(item); }
  // firstItem is the item count at the moment a pass begins, so a pass's items run from its
  // firstItem up to the next pass's firstItem; a pass that starts after two machine items gets 2.
  void beginPass(const CollectionPass& pass) override { passes.push_back({pass.host, pass.user, items.size()}); }
  struct Pass {
    std::u16string host, user;
    std::size_t firstItem;
  };
  std::vector<ActionItem> items;
  std::vector<Pass> passes;
};

TEST(ActionCollector, TurnsEachSourceRecordIntoItems) {
  Recorder r;
  ActionCollector c(r);
  // Prefetch: one item per recorded run when there are several, else one by the last run.
  ReferencedFileRecord exe;
  exe.longPath = u"C:\\Tools\\App.exe";
  PrefetchRunRecord runs;
  runs.lastRunTime = 900;
  runs.runTimeCount = 8;
  // Run times 100 to 107 fill all eight slots, and lastRunTime 900 differs from each of them, so
  // the assertions can tell which field gave an item its time.
  for (int i = 0; i < 8; ++i) runs.runTimes[static_cast<std::size_t>(i)] = 100 + static_cast<FileTime>(i);
  c.onPrefetchFile({}, exe, runs);
  // Eight recorded runs give eight items in slot order, each carrying the executable's long path.
  ASSERT_EQ(r.items.size(), 8u);
  EXPECT_EQ(r.items[0].time, 100u);
  EXPECT_EQ(r.items[7].time, 107u);
  EXPECT_EQ(r.items[7].path, u"C:\\Tools\\App.exe");
  EXPECT_EQ(r.items[7].type, ActionType::RunExecutable);
  r.items.clear();
  // With one or with zero recorded runs the collector falls back to lastRunTime, so each of the
  // next two calls gives a single item at 900.
  runs.runTimeCount = 1;
  c.onPrefetchFile({}, exe, runs);
  runs.runTimeCount = 0;
  c.onPrefetchFile({}, exe, runs);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].time, 900u);
  EXPECT_EQ(r.items[1].time, 900u);
  r.items.clear();
  // runTimeCount is still 0, the same as the call that just made an item, so only the empty path
  // decides that nothing is made here.
  exe.longPath.clear();
  c.onPrefetchFile({}, exe, runs);  // not mapped to a drive: nothing
  EXPECT_TRUE(r.items.empty());

  c.onDialogMru({u"", 5});  // an empty path still makes an item
  c.onRecentShortcut({platform::FindRecord{}, u""});  // an unresolved shortcut does not
  // A resolved shortcut takes its item time from the shortcut file's last write time, 77 here.
  platform::FindRecord shortcut;
  shortcut.lastWriteTime = 77;
  c.onRecentShortcut({shortcut, u"D:\\Docs\\a.txt"});
  c.onInstalledProgram({u"Text Editor", u"C:\\Editor\\editor.exe", 55});
  c.onShellBag({u"C:\\Users", 66, 0});  // no view stored: nothing
  // With a stored view the item is made, and its time is the second field, 66.
  c.onShellBag({u"C:\\Users", 66, 3});
  // Four items: the empty dialog path, the resolved shortcut, the installed program and the shell
  // bag with a view; the unresolved shortcut and the viewless shell bag add none.
  ASSERT_EQ(r.items.size(), 4u);
  EXPECT_EQ(r.items[0].type, ActionType::OpenSaveDialogFile);
  EXPECT_EQ(r.items[0].path, u"");
  EXPECT_EQ(r.items[0].time, 5u);
  EXPECT_EQ(r.items[1].type, ActionType::OpenFileOrFolder);
  EXPECT_EQ(r.items[1].path, u"D:\\Docs\\a.txt");
  EXPECT_EQ(r.items[1].time, 77u);
  EXPECT_EQ(r.items[2].type, ActionType::SoftwareInstallation);
  EXPECT_EQ(r.items[2].path, u"C:\\Editor\\editor.exe");
  EXPECT_EQ(r.items[2].moreInfo, u"Text Editor");
  EXPECT_EQ(r.items[2].time, 55u);
  EXPECT_EQ(r.items[3].type, ActionType::ViewFolderInExplorer);
  EXPECT_EQ(r.items[3].time, 66u);
}

TEST(ActionCollector, WirelessAndTaskRecords) {
  Recorder r;
  ActionCollector c(r);
  WlanEventRecord wlan;
  wlan.created = 1000;
  wlan.ssid = u"Office";
  wlan.authenticationAlgorithm = u"WPA2-Personal";
  wlan.cipherAlgorithm = u"AES";
  wlan.interfaceDescription = u"Wireless Adapter";
  // Each of the four kinds is accepted, yet only two of them produce items, the connection first
  // and then the disconnection.
  for (int kind : {1, 2, 3, 4}) {
    wlan.kind = kind;
    EXPECT_TRUE(c.onWlanEvent(wlan));
  }
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].type, ActionType::WirelessConnected);
  // A connection's moreInfo joins the SSID, authentication, cipher and interface with a comma and
  // space; the disconnection below leaves out the two algorithms.
  EXPECT_EQ(r.items[0].moreInfo, u"Office, WPA2-Personal, AES, Wireless Adapter");
  EXPECT_EQ(r.items[0].time, 1000u);
  EXPECT_EQ(r.items[0].path, u"");
  EXPECT_EQ(r.items[1].type, ActionType::WirelessDisconnected);
  EXPECT_EQ(r.items[1].moreInfo, u"Office, Wireless Adapter");
  r.items.clear();

  // The null platform's time zone is UTC, so local and UTC times agree.
  TaskRunRecord task;
  task.name = u"Backup";
  task.taskPath = u"\\Tools\\Backup";
  task.lastRunTimeLocal = 0xFFFFFFFFu;  // high half 0: never ran
  c.onTaskRun(task);
  EXPECT_TRUE(r.items.empty());
  task.lastRunTimeLocal = 132753168000000000u;  // 2021-09-05 12:00:00
  // With only the handler server path set, that path becomes the item's path.
  task.handlerServerPath = u"C:\\Windows\\System32\\handler.dll";
  c.onTaskRun(task);
  // Once a program path is also set, it is used instead of the handler path.
  task.programPath = u"C:\\Tools\\backup.exe";
  c.onTaskRun(task);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].type, ActionType::TaskRun);
  EXPECT_EQ(r.items[0].path, u"C:\\Windows\\System32\\handler.dll");
  // moreInfo is the task name and its task path joined by a comma and space.
  EXPECT_EQ(r.items[0].moreInfo, u"Backup, \\Tools\\Backup");
  EXPECT_EQ(r.items[0].time, 132753168000000000u);
  EXPECT_EQ(r.items[1].path, u"C:\\Tools\\backup.exe");
}

TEST(ActionCollector, TextsAreCutToTheItemsRoom) {
  Recorder r;
  ActionCollector c(r);
  // A 5000-character name and a 300-character path: the item keeps 259 characters of the path and
  // 4094 of the name.
  c.onInstalledProgram({std::u16string(5000, u'n'), std::u16string(300, u'p'), 1});
  ASSERT_EQ(r.items.size(), 1u);
  EXPECT_EQ(r.items[0].path, std::u16string(259, u'p'));
  EXPECT_EQ(r.items[0].moreInfo, std::u16string(4094, u'n'));
  ActionItem item = r.items[0];
  // clear() resets the type to None, both texts to empty and the time to 0.
  item.clear();
  EXPECT_EQ(item.type, ActionType::None);
  EXPECT_TRUE(item.path.empty() && item.moreInfo.empty());
  EXPECT_EQ(item.time, 0u);
}

// A whole collection over an offline tree: the sources run in their order, the classic logs'
// archives are opened sorted by name before each live log, and the option that turns the
// three logs off leaves the wireless log alone.
class CollectOverImage : public ::testing::Test {
 protected:
  // Lays out the tree: three evtx archives whose names sort System 2019 before System 2020, an
  // .evt archive, one well-formed kernel dump and one too short to be a dump, and two hives with
  // one Uninstall key each.
  void SetUp() override {
    const std::string logs = "Windows/System32/winevt/Logs/";
    folder_.write(logs + "Archive-System-2020-01-01-10-00-00-000.evtx", std::string("x"));
    folder_.write(logs + "Archive-System-2019-05-01-10-00-00-000.evtx", std::string("x"));
    folder_.write(logs + "Archive-Security-2021-01-01-10-00-00-000.evtx", std::string("x"));
    // Not an .evtx archive; it never appears in the expected open list.
    folder_.write(logs + "Archive-Application-x.evt", std::string("not an evtx"));
    ::korvane::testing::KernelDump dump;
    dump.bugCheckCode = 0xA;
    dump.parameters = {0x10, 2, 0, 0xfffff80002a5b3c0};
    folder_.write("Windows/Minidump/010121-1.dmp", ::korvane::testing::writeKernelDump(dump));
    // A second file in the dump folder that cannot be read as a dump; collection has to skip it
    // and go on.
    folder_.write("Windows/Minidump/broken.dmp", std::string("PAGEDUMP but nothing more"));
    ::korvane::testing::HiveWriter software;
    software.root()
        .key(u"Microsoft\\Windows\\CurrentVersion\\Uninstall\\Editor")
        .lastWritten(0x01D5000000000000)
        .string(u"DisplayName", u"Text Editor");
    folder_.write("Windows/System32/config/SOFTWARE", software.build());
    ::korvane::testing::HiveWriter user;
    user.root()
        .key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool")
        .lastWritten(0x01D6000000000000)
        .string(u"DisplayName", u"User Tool");
    // The profile's NTUSER.DAT supplies the current-user installed program.
    folder_.write("Users/alice/NTUSER.DAT", user.build());

    std::string error;
    auto root = platform::image::ImageRoot::open(folder_.path(), u"", error);
    ASSERT_TRUE(root) << error;
    // The image platform serves files from the tree; its registry is replaced by one that reads
    // the hives there, and both event log services by the recording fakes.
    auto services = platform::image::makeImagePlatform(root, u"/opt/korvane/korvane");
    services.registry = std::make_shared<platform::image::ImageRegistry>(root);
    services.classicEventLog = classic_;
    services.xmlEventLog = xml_;
    // Held as a member so it lives as long as the test.
    scope_ = std::make_unique<platform::ScopedPlatform>(std::move(services));
  }

  ::korvane::testing::TempFolder folder_;
  // The same object is given to the platform, so the test reads what collection opened through
  // this pointer.
  std::shared_ptr<RecordingClassicLog> classic_ = std::make_shared<RecordingClassicLog>();
  std::shared_ptr<RecordingXmlLog> xml_ = std::make_shared<RecordingXmlLog>();
  std::unique_ptr<platform::ScopedPlatform> scope_;
};

TEST_F(CollectOverImage, RunsTheSourcesInTheirOrder) {
  Recorder c;
  collect(CollectOptions{}, c);
  // Three items: the two installed programs and the one readable dump; the broken dump adds none,
  // and the logs add none because every open returns nothing.
  ASSERT_EQ(c.items.size(), 3u);
  EXPECT_EQ(c.items[0].moreInfo, u"Text Editor");  // local machine before current user
  EXPECT_EQ(c.items[1].moreInfo, u"User Tool");
  // The dump that is not one gives nothing and does not stop the loop.
  EXPECT_EQ(c.items[2].type, ActionType::BlueScreen);
  // The dump path is given in drive form, with the folder spelled minidump rather than as it is in
  // the tree.
  EXPECT_EQ(c.items[2].path, u"C:\\Windows\\minidump\\010121-1.dmp");
  // rfind at position 0 checks that moreInfo begins with the bug check name; the full text is
  // printed on failure.
  EXPECT_EQ(narrow(c.items[2].moreInfo).rfind("IRQL_NOT_LESS_OR_EQUAL", 0), 0u) << narrow(c.items[2].moreInfo);
  EXPECT_NE(c.items[2].time, 0u);
  // Each live log comes after its archives in name order; Application has no evtx archive, so it
  // is opened live only.
  const std::vector<std::u16string> expected = {
      u"backup:C:\\Windows\\System32\\winevt\\Logs\\Archive-System-2019-05-01-10-00-00-000.evtx",
      u"backup:C:\\Windows\\System32\\winevt\\Logs\\Archive-System-2020-01-01-10-00-00-000.evtx",
      u"live:System",
      u"live:Application",
      u"backup:C:\\Windows\\System32\\winevt\\Logs\\Archive-Security-2021-01-01-10-00-00-000.evtx",
      u"live:Security",
  };
  ASSERT_EQ(classic_->opened.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(classic_->opened[i], expected[i]) << i;
  ASSERT_FALSE(xml_->queried.empty());
  // The wireless log is the last XML log queried.
  EXPECT_EQ(xml_->queried.back(), u"Microsoft-Windows-WLAN-AutoConfig/Operational");

  classic_->opened.clear();
  xml_->queried.clear();
  // With the second option false, no classic log is opened, but the wireless XML query still runs.
  collect(CollectOptions{CollectScope::Everything, false}, c);
  EXPECT_TRUE(classic_->opened.empty());
  EXPECT_FALSE(xml_->queried.empty());
}

// Several profiles read in turn: the machine's sources once, the user's per profile; the two
// scopes together give what one collection gives.
TEST_F(CollectOverImage, MachineAndUserScopesSplitTheSources) {
  Recorder machine;
  // Machine scope gives the local-machine program and the dump, and still opens all six classic
  // logs.
  collect(CollectOptions{CollectScope::Machine}, machine);
  ASSERT_EQ(machine.items.size(), 2u);
  EXPECT_EQ(machine.items[0].moreInfo, u"Text Editor");
  EXPECT_EQ(machine.items[1].type, ActionType::BlueScreen);
  EXPECT_EQ(classic_->opened.size(), 6u);
  EXPECT_FALSE(xml_->queried.empty());

  classic_->opened.clear();
  xml_->queried.clear();
  Recorder user;
  // User scope reads only the profile hive.
  collect(CollectOptions{CollectScope::User}, user);
  ASSERT_EQ(user.items.size(), 1u);
  EXPECT_EQ(user.items[0].moreInfo, u"User Tool");
  EXPECT_TRUE(classic_->opened.empty());  // no event log, dump or task for a profile
  EXPECT_TRUE(xml_->queried.empty());
}

// A plan: each pass entered, announced and collected with its scope; a pass that cannot be
// entered is skipped unannounced; no passes is one plain collection, announced to no one.
TEST_F(CollectOverImage, APlanRunsItsPassesInTurn) {
  std::vector<std::u16string> entered;
  // Makes an enter callback that records its name and returns ok; a pass is collected only when
  // its callback returns true.
  const auto enter = [&](std::u16string name, bool ok) {
    return [&entered, name, ok] {
      entered.push_back(name);
      return ok;
    };
  };
  CollectionPlan plan;
  // The gone pass fails to enter; the last pass has no callback and is collected without entering
  // anything.
  plan.passes = {
      {u"HOST", u"", CollectScope::Machine, enter(u"machine", true)},
      {u"HOST", u"gone", CollectScope::User, enter(u"gone", false)},
      {u"HOST", u"alice", CollectScope::User, enter(u"alice", true)},
      {u"", u"", CollectScope::User, {}},  // nothing to enter: collected as the platform stands
  };
  Recorder c;
  // The second argument false is the classic-log switch, so no classic log is opened during the
  // plan.
  collect(plan, false, c);
  EXPECT_EQ(entered, (std::vector<std::u16string>{u"machine", u"gone", u"alice"}));
  // Three passes are announced, for machine, alice and the unnamed pass; the pass that failed to
  // enter gets no beginPass.
  ASSERT_EQ(c.passes.size(), 3u);
  EXPECT_EQ(c.passes[0].user, u"");
  EXPECT_EQ(c.passes[1].user, u"alice");
  EXPECT_EQ(c.passes[2].host, u"");
  ASSERT_EQ(c.items.size(), 4u);
  EXPECT_EQ(c.passes[1].firstItem, 2u);  // the machine's installation and dump
  // alice's pass adds one item, so the unnamed pass starts at 3 and collects the same profile's
  // User Tool again.
  EXPECT_EQ(c.passes[2].firstItem, 3u);
  EXPECT_EQ(c.items[2].moreInfo, u"User Tool");
  EXPECT_EQ(c.items[3].moreInfo, u"User Tool");
  EXPECT_TRUE(classic_->opened.empty());  // the classic logs were turned off

  Recorder plain;
  // An empty plan runs one ordinary collection with the classic logs on and announces no pass.
  collect(CollectionPlan{}, true, plain);
  EXPECT_EQ(plain.items.size(), 3u);
  EXPECT_TRUE(plain.passes.empty());
  EXPECT_EQ(classic_->opened.size(), 6u);
}

TEST(ActionTypes, EveryTypeSaysWhatItsTimeMeans) {
  // Types 1 through kActionTypeCount each have a time meaning; 0 and one past the end give an
  // empty text.
  for (int type = 1; type <= kActionTypeCount; ++type) EXPECT_FALSE(timeMeaning(type).empty()) << type;
  EXPECT_TRUE(timeMeaning(0).empty());
  EXPECT_TRUE(timeMeaning(kActionTypeCount + 1).empty());
  EXPECT_EQ(timeMeaning(static_cast<int>(ActionType::RunExecutable)), u"Run time");
  EXPECT_EQ(timeMeaning(static_cast<int>(ActionType::TaskRun)), u"Last run time");
  EXPECT_EQ(timeMeaning(static_cast<int>(ActionType::SoftwareInstallation)), u"Key last written");
}

}  // namespace
}  // namespace korvane::actions
