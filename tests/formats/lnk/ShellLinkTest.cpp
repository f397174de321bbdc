/*
 * Checks readShellLink and resolveTarget against shortcuts built in memory: an LnkFile spec goes
 * through writeLnk, and the bytes are parsed back. Each test looks at one area: header fields,
 * which of link information, item-ID list or environment path names the target, rejection of bytes
 * that are no shortcut, or what survives cut or corrupted input. The helpers local and network
 * fill the writer's target structures. targetOf folds parsing and resolution into one string, so
 * table cases can compare plain paths.
 */
#include <gtest/gtest.h>

#include "formats/lnk/LinkTarget.h"
#include "formats/lnk/ShellLink.h"
#include "testlib/writers/LnkWriter.h"

namespace korvane::formats::lnk {
namespace {

using korvane::testing::LnkFile;
using korvane::testing::LnkLocalTarget;
using korvane::testing::LnkNetworkTarget;
namespace il = korvane::testing::idlist;
using Data = korvane::testing::Bytes;

// A file on a fixed drive; `unicodeBase` also stores its path as UTF-16.
LnkLocalTarget local(const std::string& base, const std::string& suffix = "", const std::u16string& unicodeBase = u"") {
  // The serial is fixed so every local target carries the same volume.
  LnkLocalTarget target;
  target.basePath = base;
  target.serial = 0x1234ABCD;
  target.suffix = suffix;
  // Unicode is switched on only for a non-empty unicodeBase, so the default keeps an ANSI-only
  // local part.
  target.unicode = !unicodeBase.empty();
  target.unicodeBasePath = unicodeBase;
  return target;
}

LnkNetworkTarget network(const std::string& netName, const std::string& suffix) {
  LnkNetworkTarget target;
  target.netName = netName;
  target.suffix = suffix;
  return target;
}

// Returns only the LinkInfo bytes a link with this local target would carry. A test can then
// change fields at known offsets and pass them back as rawLinkInfo.
Data localLinkInfo(const std::string& base) {
  LnkFile link;
  link.local = local(base);
  return korvane::testing::linkInfoBytes(link);
}

Data shellLink(const LnkFile& link) { return korvane::testing::writeLnk(link); }

// Forwards the error string so a test can inspect why parsing failed.
std::optional<ShellLink> read(const Data& bytes, std::string* error = nullptr) {
  return readShellLink(ByteView(bytes.data(), bytes.size()), error);
}

// "(unreadable)" sets a parse failure apart from a readable link with no target, which gives an
// empty string. The default context expands nothing.
std::u16string targetOf(const Data& bytes, const TargetContext& context = {}) {
  const auto link = read(bytes);
  if (!link) return u"(unreadable)";
  const auto target = resolveTarget(*link, context);
  return target ? target->path : u"";
}

// A My Computer root, drive C:, then Program Files and app.exe by short and long names; the tests
// expect it to resolve to C:\Program Files\app.exe.
const Data kCDriveList = il::list({il::rootItem(il::kMyComputer), il::volumeItem("C:\\"),
                                   il::fileEntryItem("PROGRA~1", u"Program Files"),
                                   il::fileEntryItem("APP.EXE", u"app.exe", 9, 0x32)});

// Round-trips the header fields through writer and reader. The item-ID list gives the link a body,
// and complete confirms the whole file was read.
TEST(ShellLink, HeaderGivesTheTargetsStoredTimesAttributesAndSize) {
  LnkFile spec;
  spec.attributes = 0x21;
  spec.creationTime = 0x01D1505C12345678ULL;
  spec.accessTime = 0x01D1505C22345678ULL;
  spec.writeTime = 0x01D1505C32345678ULL;
  spec.fileSize = 544768;
  spec.rawIdList = kCDriveList;
  const auto link = read(shellLink(spec));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->header.attributes, 0x21u);
  EXPECT_EQ(link->header.creationTime, spec.creationTime);
  EXPECT_EQ(link->header.accessTime, spec.accessTime);
  EXPECT_EQ(link->header.writeTime, spec.writeTime);
  EXPECT_EQ(link->header.fileSize, 544768u);
  EXPECT_TRUE(link->complete);
}

TEST(ShellLink, TargetPathBySource) {
  struct Case {
    const char* what;
    LnkFile spec;
    std::u16string target;
  };
  // Starts from a default LnkFile and applies the given change, so each table entry states only
  // what it sets.
  auto with = [](auto change) {
    LnkFile spec;
    change(spec);
    return spec;
  };
  const Case cases[] = {
      {"local base path", with([](LnkFile& s) { s.local = local("C:\\Temp\\a.txt"); }), u"C:\\Temp\\a.txt"},
      {"local base path in Windows-1252",
       with([](LnkFile& s) { s.local = local("C:\\Donn\xE9" "es\\\x80.txt"); }),
       u"C:\\Donn\u00E9es\\\u20AC.txt"},
      {"the Unicode base path wins over the ANSI one",
       with([](LnkFile& s) { s.local = local("C:\\????.txt", "", u"C:\\\u0444\u0430\u0439\u043B.txt"); }),
       u"C:\\\u0444\u0430\u0439\u043B.txt"},
      {"local base path and common suffix",
       with([](LnkFile& s) { s.local = local("C:\\Data", "sub\\b.txt"); }), u"C:\\Data\\sub\\b.txt"},
      {"share and suffix",
       with([](LnkFile& s) { s.network = network("\\\\FILER\\docs", "2016\\r.doc"); }),
       u"\\\\FILER\\docs\\2016\\r.doc"},
      {"the share itself", with([](LnkFile& s) { s.network = network("\\\\FILER\\docs", ""); }),
       u"\\\\FILER\\docs"},
      {"link information before the item-ID list",
       with([](LnkFile& s) {
         // Both parts are present with different paths, and the LinkInfo path must win.
         s.local = local("D:\\moved.txt");
         s.rawIdList = kCDriveList;
       }),
       u"D:\\moved.txt"},
      {"the item-ID list when the link says to ignore the link information",
       with([](LnkFile& s) {
         s.local = local("D:\\moved.txt");
         s.rawIdList = kCDriveList;
         // With this flag the reader must pass over the LinkInfo and take the item-ID list
         // instead.
         s.extraFlags = link_flags::forceNoLinkInfo;
       }),
       u"C:\\Program Files\\app.exe"},
      {"the item-ID list alone", with([](LnkFile& s) { s.rawIdList = kCDriveList; }), u"C:\\Program Files\\app.exe"},
      {"ANSI strings after the item-ID list",
       with([](LnkFile& s) {
         s.rawIdList = kCDriveList;
         // With unicode off, name and relative path are stored one byte per character. The link
         // must still read, or targetOf would give "(unreadable)", and the target still comes from
         // the list.
         s.unicode = false;
         s.name = u"Application";
         s.relativePath = u"..\\app.exe";
       }),
       u"C:\\Program Files\\app.exe"},
      {"a virtual target", with([](LnkFile& s) { s.rawIdList = il::list({il::rootItem(il::kControlPanel)}); }), u""},
      {"the computer itself", with([](LnkFile& s) { s.rawIdList = il::list({il::rootItem(il::kMyComputer)}); }), u""},
      {"nothing but a relative path", with([](LnkFile& s) { s.relativePath = u".\\app.exe"; }), u""},
      {"an environment path, without a system to expand it",
       with([](LnkFile& s) { s.environmentPath = u"%windir%\\system32\\cleanmgr.exe"; }), u""},
  };
  // Each case goes through writer, reader and resolver with the default context, and the case's
  // description labels any mismatch.
  for (const auto& c : cases) EXPECT_EQ(targetOf(shellLink(c.spec)), c.target) << c.what;
}

TEST(ShellLink, EnvironmentPathIsExpandedWhenNothingElseNamesTheTarget) {
  TargetContext context;
  // Expands only a leading %windir%, and leaves any other text unchanged.
  context.expandEnvironment = [](std::u16string_view text) {
    std::u16string out(text);
    const std::u16string name = u"%windir%";
    if (out.compare(0, name.size(), name) == 0) out = u"C:\\Windows" + out.substr(name.size());
    return out;
  };
  LnkFile spec;
  spec.environmentPath = u"%windir%\\system32\\cleanmgr.exe";
  // With nothing but an environment path and this expander, the result is
  // C:\Windows\system32\cleanmgr.exe.
  EXPECT_EQ(targetOf(shellLink(spec), context), u"C:\\Windows\\system32\\cleanmgr.exe");

  spec.environmentPath = u"%UNKNOWN%\\tool.exe";  // left unexpanded: no rooted path
  EXPECT_EQ(targetOf(shellLink(spec), context), u"");

  spec.environmentPath = u"%windir%\\system32\\cleanmgr.exe";
  spec.rawIdList = kCDriveList;  // the item-ID list comes first
  EXPECT_EQ(targetOf(shellLink(spec), context), u"C:\\Program Files\\app.exe");
}

TEST(ShellLink, RejectsWhatIsNoShortcut) {
  LnkFile spec;
  spec.rawIdList = kCDriveList;
  const Data good = shellLink(spec);
  std::string error;
  // 0x4B is 75 bytes, one short of the 0x4C-byte header, and must be reported as too short.
  EXPECT_FALSE(read(Data(good.begin(), good.begin() + 0x4B), &error));
  EXPECT_NE(error.find("too short"), std::string::npos);
  Data badClass = good;
  // Byte 4 is the first byte of the class identifier, right after the four-byte size. Flipping its
  // low bit must yield "not a shell link".
  badClass[4] ^= 1;
  EXPECT_FALSE(read(badClass, &error));
  EXPECT_NE(error.find("not a shell link"), std::string::npos);
  Data badSize = good;
  // A header size of 0x4D instead of 0x4C is rejected as well; the message is not checked.
  badSize[0] = 0x4D;
  EXPECT_FALSE(read(badSize));
}

TEST(ShellLink, DamagedPartsAreLeftOut) {
  LnkFile spec;
  spec.rawIdList = kCDriveList;
  spec.local = local("C:\\Temp\\a.txt");
  spec.name = u"A document";
  const Data good = shellLink(spec);

  // Cut inside the item-ID list: the header stays, no target.
  const auto cutList = read(Data(good.begin(), good.begin() + 0x4C + 10));
  // 0x4C + 10 keeps the header, the two-byte list size and eight bytes of the list. The header
  // fields survive, but the list is dropped.
  ASSERT_TRUE(cutList);
  EXPECT_FALSE(cutList->complete);
  EXPECT_FALSE(cutList->hasIdList);
  EXPECT_FALSE(resolveTarget(*cutList));

  // Cut inside the name string: the link information still gives the target.
  const auto cutName = read(Data(good.begin(), good.end() - 10));
  // The LinkInfo comes before the strings, so it is read whole before the cut, while the link is
  // still marked incomplete.
  ASSERT_TRUE(cutName);
  EXPECT_FALSE(cutName->complete);
  ASSERT_TRUE(resolveTarget(*cutName));
  EXPECT_EQ(resolveTarget(*cutName)->path, u"C:\\Temp\\a.txt");

  // Link information whose offsets point past its own size reads as empty paths.
  LnkFile wild;
  Data info = localLinkInfo("C:\\x.txt");
  // Bytes 16 and 24 hold the fifth and seventh 32-bit fields. With 0xF0 in each, those paths read
  // as empty, and resolution falls through to the item-ID list.
  info[16] = 0xF0;  // local base path offset
  info[24] = 0xF0;  // common path suffix offset
  wild.rawLinkInfo = info;
  wild.rawIdList = kCDriveList;
  EXPECT_EQ(targetOf(shellLink(wild)), u"C:\\Program Files\\app.exe");

  // A link information size past the data ends the reading there.
  LnkFile oversized;
  Data bigInfo = localLinkInfo("C:\\x.txt");
  // Byte 1 is the second byte of the 32-bit size, so the size becomes at least 0x7F00 (32512)
  // bytes, far past the end of the written file.
  bigInfo[1] = 0x7F;
  oversized.rawLinkInfo = bigInfo;
  const auto link = read(shellLink(oversized));
  ASSERT_TRUE(link);
  EXPECT_FALSE(link->complete);
  // The link still parses, but it is incomplete and carries no link information at all.
  EXPECT_FALSE(link->info);
}

}  // namespace
}  // namespace korvane::formats::lnk
