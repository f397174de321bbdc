// Every shortcut of the corpus against the target that lnkinfo and pylnk report. Where they
// report none, the expected path is the one the shortcut's item-ID list names (checked item by
// item against lnkinfo's listing); where they disagree with the stored bytes (a lone surrogate),
// the bytes win.

#include <gtest/gtest.h>

#include <map>

#include "formats/idlist/PathFromIdList.h"
#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"
#include "testlib/TestFiles.h"

namespace korvane::formats::lnk {
namespace {

// The part of a shortcut the resolved target is expected to come from. None means resolveTarget
// should return no target at all.
enum class Source { None, LinkInfo, IdList };

// One corpus file with its expected outcome; target is empty in every entry whose source is None.
struct Expected {
  // Path relative to the lnk directory under the corpus root, joined by readCorpusLink.
  const char* file;
  // Compared with target->path only when source is not None.
  std::u16string target;
  // Only whether this is IdList is compared with the resolved source, not LinkInfo as such.
  Source source;
};

// clang-format off
const Expected kCorpus[] = {
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/04-1 - Network Connections.lnk.test", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/10.lnk.test", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/7.dat.lnk.test", u"D:\\Dropbox\\ShellBagsTesting\\Hives\\7.dat", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/App (5).lnk.test", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Chrome Remote Desktop.lnk.test", u"C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Disk Cleanup.lnk.test", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/InteropSignatureToolkitSetup.lnk.test", u"C:\\Users\\e\\Desktop\\InteropSignatureToolkitSetup", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Jan 30 2016.lnk.test", u"D:\\Dropbox\\!Kroll\\Expense reports\\Jan 30 2016", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/SHL-2950-WR4_usrclass.dat.lnk.test", u"C:\\Users\\e\\Desktop\\SHL-2950-WR4_usrclass.dat", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Samples for Windows Store Apps.lnk.test", u"C:\\Program Files (x86)\\Windows Kits\\8.1\\Shortcuts\\WindowsStoreAppDevCenterSamples.url", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Search Box (1).lnk.test", u"C:\\Program Files (x86)\\Siber Systems\\AI RoboForm\\identities.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Start10.lnk.test", u"C:\\Program Files (x86)\\Stardock\\Start10\\Start10Config.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/Task Manager.lnk.test", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win10/services.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/Dashboard.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/DashboardSafeMode.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/Desktop 3.lnk", u"C:\\Users\\Administrator\\Desktop", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/Downloads.lnk", u"C:\\Users\\Administrator\\Downloads", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/Immersive Control Panel.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/Internet Explorer.lnk", u"C:\\Program Files\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/EricZimmerman/Windows.SystemToast.RasToastNotifier.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan/SECRET_beth.lnk", u"C:\\FileShare\\Secret\\SECRET_beth.txt", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan/Secret.lnk", u"C:\\FileShare\\Secret", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Activate Windows.lnk", u"C:\\WINDOWS\\system32\\oobe\\msoobe.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Command Prompt.lnk", u"C:\\WINDOWS\\system32\\cmd.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Component Services.lnk", u"C:\\WINDOWS\\system32\\Com\\comexp.msc", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Launch Internet Explorer Browser.lnk", u"C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Microsoft .NET Framework 1.1 Wizards.lnk", u"C:\\WINDOWS\\Microsoft.NET\\Framework\\v1.1.4322\\ConfigWizards.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Refer me to more Internet Service Providers.lnk", u"C:\\Program Files\\Internet Explorer\\Connection Wizard\\icwconn1.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Remote Assistance.lnk", u"C:\\WINDOWS\\system32\\rcimlby.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Synchronize.lnk", u"C:\\WINDOWS\\system32\\mobsync.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Windows Catalog.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win2k3/Windows Media Player.lnk", u"C:\\Program Files\\Windows Media Player\\wmplayer.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Downloads.lnk", u"C:\\Users\\e\\Downloads", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/FreeCellMCE.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/GameExplorer.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Hearts.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Internet Checkers.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Internet Explorer (No Add-ons).lnk", u"C:\\Program Files (x86)\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Internet Explorer.lnk", u"C:\\Program Files (x86)\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Private Character Editor.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/RecentPlaces.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Speech Recognition.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/System Information.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Windows PowerShell (x86).lnk", u"C:\\Windows\\syswow64\\Windowspowershell\\v1.0\\powershell.exe", Source::IdList},
    {"AndrewRathbun__DFIRArtifactMuseum/Win7/Windows PowerShell Modules.lnk", u"C:\\WINDOWS\\system32\\WindowsPowerShell\\v1.0\\powershell.exe", Source::IdList},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Desktop 3.lnk", u"C:\\Users\\e\\Desktop", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Downloads.lnk", u"C:\\Users\\e\\Downloads", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Fax Recipient 3.lnk", u"C:\\Windows\\System32\\spoolsv.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Internet Explorer.lnk", u"C:\\Program Files\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Microsoft.ZuneMusic.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/NetworkProjection.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Windows Easy Transfer Reports.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Windows.Defender.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.0/Windows.SystemToast.NfpReceiveContent.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/AppexTravel.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Documents.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Downloads.lnk", u"C:\\Users\\e\\Downloads", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Embedded Lockdown Manager.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Fax Recipient 3.lnk", u"C:\\Windows\\System32\\spoolsv.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/FileManager.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Internet Explorer.lnk", u"C:\\Program Files\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/PhotosApp.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Pictures.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Documents.lnk", u"C:\\Users\\e\\Documents", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Ease of Access.lnk", u"D:\\Windows\\System32\\control.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/GameExplorer.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Home Page 5.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Internet Explorer (64-bit).lnk", u"C:\\Program Files\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Internet Explorer (No Add-ons).lnk", u"C:\\Program Files (x86)\\Internet Explorer\\iexplore.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Sidebar.lnk", u"D:\\Program Files\\Windows Sidebar\\sidebar.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Snipping Tool.lnk", u"D:\\Windows\\System32\\SnippingTool.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/TabTip.lnk", u"D:\\Program Files\\Common Files\\Microsoft Shared\\ink\\TabTip.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Welcome Center.lnk", u"D:\\Windows\\System32\\control.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Windows Defender.lnk", u"D:\\Program Files\\Windows Defender\\MSASCui.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/Windows Media Player.lnk", u"C:\\Program Files (x86)\\Windows Media Player\\wmplayer.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinVista/services.lnk", u"D:\\Windows\\System32\\services.msc", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Activate Windows.lnk", u"C:\\WINDOWS\\system32\\oobe\\msoobe.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Character Map.lnk", u"C:\\WINDOWS\\system32\\charmap.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Component Services.lnk", u"C:\\WINDOWS\\system32\\Com\\comexp.msc", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Disk Defragmenter.lnk", u"C:\\WINDOWS\\system32\\dfrg.msc", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/MSN.lnk", u"C:\\Program Files\\MSN\\MSNCoreFiles\\Install\\msnsusii.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Pinball.lnk", u"C:\\Program Files\\Windows NT\\Pinball\\PINBALL.EXE", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Remote Desktop Connection.lnk", u"C:\\WINDOWS\\system32\\mstsc.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Sample Pictures.lnk", u"C:\\Documents and Settings\\All Users\\Documents\\My Pictures\\Sample Pictures", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Set Program Access and Defaults.lnk", u"C:\\WINDOWS\\system32\\control.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Windows Catalog.lnk", u"", Source::None},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Windows Media Player 5.lnk", u"C:\\Program Files\\Windows Media Player\\wmplayer.exe", Source::LinkInfo},
    {"AndrewRathbun__DFIRArtifactMuseum/WinXP/Windows Messenger.lnk", u"C:\\Program Files\\Messenger\\msmsgs.exe", Source::IdList},
    {"log2timeline__plaso/NeroInfoTool.lnk", u"C:\\Program Files (x86)\\Nero\\Nero 9\\Nero InfoTool\\InfoTool.exe", Source::LinkInfo},
    {"log2timeline__plaso/example.lnk", u"", Source::None},
    {"log2timeline__plaso/unpaired_surrogate.lnk", u"C:\\test\\unicode_U+0000d800_\xD800.exe", Source::LinkInfo},
};
// clang-format on

std::optional<ShellLink> readCorpusLink(const char* relative) {
  // Joins the relative name under the corpus root's lnk directory and reads the whole file into
  // memory before parsing.
  const auto bytes = korvane::testing::readFileBytes(korvane::testing::corpusRoot() / "lnk" / relative);
  // Gives nullopt when readShellLink rejects the bytes; every caller asserts on that before using
  // the link.
  return readShellLink(ByteView(bytes.data(), bytes.size()));
}

// For each corpus entry, parses the file, requires a full read, and checks that resolveTarget with
// the default context gives the listed path and the listed kind of source.
TEST(LnkCorpus, TargetsMatchTheOracles) {
  KORVANE_REQUIRE_CORPUS();
  for (const auto& expected : kCorpus) {
    // Tags every failure in this iteration with the file name, since the expectations below carry
    // no message of their own.
    SCOPED_TRACE(expected.file);
    const auto link = readCorpusLink(expected.file);
    // ASSERT returns from the whole test body, so the first unreadable file ends the test and
    // later entries go unchecked.
    ASSERT_TRUE(link);
    // complete must hold for every corpus file, so none of them may end early or contain a part
    // the reader drops.
    EXPECT_TRUE(link->complete);
    // The default context expands no environment variables and answers no folder lookups. Entries
    // that need either are therefore listed as None, and the third test resolves several of them.
    const auto target = resolveTarget(*link);
    if (expected.source == Source::None) {
      // For a None entry, any target returned is a failure, whatever its path; the path and source
      // checks are skipped.
      EXPECT_FALSE(target);
      continue;
    }
    // A missing target here would make the dereferences below invalid, so it must stop the test.
    ASSERT_TRUE(target);
    // An exact comparison of UTF-16 code units. A lone surrogate in an expected path must
    // therefore survive reading unchanged, with no replacement character.
    EXPECT_EQ(target->path, expected.target);
    // Only the IdList distinction is checked: a LinkInfo entry passes with any source other than
    // TargetSource::IdList.
    EXPECT_EQ(target->source == TargetSource::IdList, expected.source == Source::IdList);
  }
}

// Cross-checks the two stored descriptions of a target. For each file with both, the path
// pathFromIdList builds from the raw item-ID list must equal the path the LinkInfo names.
TEST(LnkCorpus, ItemIdListsAgreeWithTheLinkInformation) {
  KORVANE_REQUIRE_CORPUS();
  int compared = 0;
  // Runs over the whole table, including entries expected to resolve to nothing, because only the
  // presence of both parts matters here.
  for (const auto& expected : kCorpus) {
    const auto link = readCorpusLink(expected.file);
    ASSERT_TRUE(link);
    // A file lacking either part gives nothing to compare and is not counted.
    if (!link->info || !link->hasIdList) continue;
    // Works on the stored list bytes directly, not through resolveTarget, so the LinkInfo cannot
    // win and hide a wrong list path.
    const auto fromList = idlist::pathFromIdList(ByteView(link->idList.data(), link->idList.size()));
    if (!fromList) continue;  // a list through a folder of the user (Desktop, Downloads)
    // The file name is streamed into the message because this loop has no SCOPED_TRACE.
    EXPECT_EQ(*fromList, link->info->targetPath()) << expected.file;
    ++compared;
  }
  // Keeps the skips above from emptying the test: at least 40 files must actually have been
  // compared.
  EXPECT_GE(compared, 40);
}

// Shows that targets listed as None in kCorpus resolve once a TargetContext supplies environment
// expansion and folder paths. It also shows that link information still comes first, and that
// virtual targets stay empty.
TEST(LnkCorpus, EnvironmentPathsAndUserFoldersResolveWithTheSystemsAnswers) {
  KORVANE_REQUIRE_CORPUS();
  TargetContext context;
  // Replaces a variable only at the very start of the text, and matches case exactly. For example,
  // %windir%\system32\cleanmgr.exe becomes C:\Windows\system32\cleanmgr.exe, while %WINDIR% or a
  // variable in the middle is left as it is.
  context.expandEnvironment = [](std::u16string_view text) {
    // Static, so the table is built once and shared by every call of the lambda.
    static const std::map<std::u16string, std::u16string> variables{
        {u"%windir%", u"C:\\Windows"}, {u"%SystemRoot%", u"C:\\Windows"}, {u"%ProgramFiles%", u"C:\\Program Files"}};
    std::u16string out(text);
    // Each replacement applies to the result so far; since no value begins with a percent sign, at
    // most one variable is ever replaced.
    for (const auto& [name, value] : variables)
      if (out.compare(0, name.size(), name) == 0) out = value + out.substr(name.size());
    return out;
  };
  // Answers only the ids 0x05 and 0x27, each with a fixed user path, and declines every other
  // folder. A list through any other folder therefore still yields no path.
  context.folders = [](const idlist::ShellFolder& folder) -> std::optional<std::u16string> {
    if (folder.csidl == 0x05) return u"C:\\Users\\e\\Documents";
    if (folder.csidl == 0x27) return u"C:\\Users\\e\\Pictures";
    return std::nullopt;
  };
  // Every file here except the last is listed as None in kCorpus, so each success shows the
  // context doing the work.
  const std::pair<const char*, std::u16string> cases[] = {
      {"AndrewRathbun__DFIRArtifactMuseum/Win10/Disk Cleanup.lnk.test", u"C:\\Windows\\system32\\cleanmgr.exe"},
      {"AndrewRathbun__DFIRArtifactMuseum/Win7/FreeCellMCE.lnk",
       u"C:\\Program Files\\Microsoft Games\\FreeCell\\FreeCell.exe"},
      {"log2timeline__plaso/example.lnk", u"C:\\Windows\\system32\\migwiz\\migwiz.exe"},
      {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Documents.lnk", u"C:\\Users\\e\\Documents"},
      {"AndrewRathbun__DFIRArtifactMuseum/Win8.1/Pictures.lnk", u"C:\\Users\\e\\Pictures"},
      // The link information still comes first.
      {"AndrewRathbun__DFIRArtifactMuseum/WinVista/services.lnk", u"D:\\Windows\\System32\\services.msc"},
  };
  // Each pair names a corpus file and the exact path it must resolve to under this context.
  for (const auto& [file, path] : cases) {
    const auto link = readCorpusLink(file);
    // The file is streamed into each message because there is no SCOPED_TRACE here.
    ASSERT_TRUE(link) << file;
    // Passes the context explicitly; the first test used the default one, which left these files
    // without a target.
    const auto target = resolveTarget(*link, context);
    ASSERT_TRUE(target) << file;
    EXPECT_EQ(target->path, path) << file;
  }
  // Virtual targets stay without a path whatever the system answers.
  for (const char* file : {"AndrewRathbun__DFIRArtifactMuseum/Win7/Hearts.lnk",
                           "AndrewRathbun__DFIRArtifactMuseum/Win7/RecentPlaces.lnk",
                           "AndrewRathbun__DFIRArtifactMuseum/WinXP/Windows Catalog.lnk"})
    EXPECT_FALSE(resolveTarget(*readCorpusLink(file), context)) << file;
}

// Feeds every prefix of every corpus file, from zero bytes up to the whole file, to the reader,
// and passes each accepted link to resolveTarget. Nothing is asserted, so the test fails only if
// one of these calls crashes or throws.
TEST(LnkCorpus, EveryTruncationReadsWithoutFault) {
  KORVANE_REQUIRE_CORPUS();
  for (const auto& expected : kCorpus) {
    // Reads the bytes directly instead of using readCorpusLink, because the test needs the raw
    // bytes to cut them.
    const auto bytes = korvane::testing::readFileBytes(korvane::testing::corpusRoot() / "lnk" / expected.file);
    // The bound includes the full length. Since each prefix is parsed from its start, the total
    // work grows with the square of the file size.
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
      // A null result is acceptable here; rejecting a short prefix is expected.
      const auto link = readShellLink(ByteView(bytes.data(), size));
      // The result is discarded; only that resolution returns normally on a partial link matters.
      if (link) (void)resolveTarget(*link);
    }
  }
}

}  // namespace
}  // namespace korvane::formats::lnk
