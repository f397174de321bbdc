/*
 * Tests the version resource reader and the PE header reader on corpus files and on blocks and
 * images made by the fixture. findVersionInfo takes a whole file and returns the version block,
 * which queryVersionValue walks with backslash paths. versionText, readFixedFileInfo and
 * readTranslations decode the value it returns, and listVersionStrings enumerates every string.
 * The fixture-based tests pin down path matching, damaged input, resource language choice and RVA
 * mapping against known byte layouts.
 */
#include "formats/pe/VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "PeFixture.h"
#include "base/Text.h"
#include "formats/pe/PeHeaders.h"
#include "formats/pe/ResourceDirectory.h"
#include "testlib/TestFiles.h"

namespace korvane::formats::pe {
namespace {

ByteView viewOf(const std::vector<std::uint8_t>& bytes) { return ByteView(bytes.data(), bytes.size()); }

// Gives nullopt when the path matches no node, otherwise the value read as text.
std::optional<std::u16string> queryText(ByteView block, std::u16string_view path) {
  const auto value = queryVersionValue(block, path);
  if (!value) return std::nullopt;
  return versionText(*value);
}

// The PE rows of the corpus manifest: file -> its machine-read summary.
std::map<std::string, std::string> manifestSummaries() {
  // A row needs at least 8 tab-separated fields with "pe" first; the key is field 1 and the
  // summary field 7. A missing manifest yields an empty map, which the size check then fails.
  std::map<std::string, std::string> rows;
  std::ifstream in(testing::corpusRoot() / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() >= 8 && fields[0] == "pe") rows[fields[1]] = fields[7];
  }
  return rows;
}

TEST(VersionInfo, CorpusFilesAgreeWithTheManifest) {
  KORVANE_REQUIRE_CORPUS();
  const auto rows = manifestSummaries();
  ASSERT_GE(rows.size(), 10u);
  int withVersion = 0;
  for (const auto& [path, summary] : rows) {
    SCOPED_TRACE(path);
    const auto file = testing::readFileBytes(testing::corpusRoot() / path);
    const auto headers = readPeHeaders(viewOf(file));
    ASSERT_TRUE(headers);
    char machine[32];
    // The trailing space keeps a machine value from matching a longer one that starts with the
    // same digits.
    std::snprintf(machine, sizeof machine, "machine=0x%x ", headers->machine);
    EXPECT_NE(summary.find(machine), std::string::npos) << summary;
    const bool expected = summary.find("versioninfo=yes") != std::string::npos;
    const auto block = findVersionInfo(viewOf(file));
    // The manifest decides whether a block must be found; a file without one skips the queries.
    ASSERT_EQ(block.has_value(), expected);
    if (!block) continue;
    ++withVersion;

    // What the version reader of the action list does: the first translation names the table.
    const auto fixed = queryVersionValue(*block, u"\\");
    ASSERT_TRUE(fixed);
    // The root's value is the 52-byte fixed info.
    EXPECT_EQ(fixed->length, 52u);
    EXPECT_TRUE(readFixedFileInfo(fixed->bytes));
    const auto translation = queryVersionValue(*block, u"\\VarFileInfo\\Translation");
    ASSERT_TRUE(translation);
    const auto pairs = readTranslations(translation->bytes);
    ASSERT_FALSE(pairs.empty());
    char table[16];
    // Eight upper-case hex digits, language then code page, so 0x409 and 0x4B0 give "040904B0".
    std::snprintf(table, sizeof table, "%4.4X%4.4X", pairs[0].language, pairs[0].codePage);
    const std::u16string prefix = u"\\StringFileInfo\\" + fromAscii(table) + u"\\";
    // The table node itself must be found, not only its strings.
    EXPECT_TRUE(queryVersionValue(*block, prefix));
    const auto fileVersion = queryText(*block, prefix + u"FileVersion");
    ASSERT_TRUE(fileVersion);
    EXPECT_FALSE(fileVersion->empty());
  }
  // Exactly 8 of the manifest's PE files carry version information.
  EXPECT_EQ(withVersion, 8);
}

TEST(VersionInfo, ReadsKnownValuesOf32And64BitFiles) {
  KORVANE_REQUIRE_CORPUS();
  struct Case {
    const char* file;
    bool pe32Plus;
    std::u16string table;
    std::u16string name;
    std::u16string value;
    std::uint32_t versionMS, versionLS;
  };
  // Table keys and names vary in case, as in "040904b0" and "companyname", so the lookup must
  // ignore case. Each fixed version field packs two 16-bit parts, so 0x000A0000 and 0x4EB803E8 are
  // 10.0 and 20152.1000.
  const Case cases[] = {
      {"saferwall__pe/msyuv.dll", false, u"040904b0", u"FileVersion", u"10.0.20152.1000 (WinBuild.160101.0800)", 0x000A0000,
       0x4EB803E8},
      {"saferwall__pe/WdBoot.sys", true, u"040904B0", u"ProductVersion", u"4.18.1906.3", 0x00040012, 0x07720003},
      {"saferwall__pe/mscorlib.dll", false, u"000004B0", u"Assembly Version", u"4.0.0.0", 0x00050000, 0x0014CAC0},
      {"saferwall__pe/amdxata.sys", true, u"000004b0", u"companyname", u"Advanced Micro Devices", 0x00010001, 0x00030115},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = testing::readFileBytes(testing::corpusRoot() / "pe" / c.file);
    EXPECT_EQ(readPeHeaders(viewOf(file))->pe32Plus, c.pe32Plus);
    const auto block = findVersionInfo(viewOf(file));
    ASSERT_TRUE(block);
    EXPECT_EQ(queryText(*block, u"\\StringFileInfo\\" + c.table + u"\\" + c.name), c.value);
    const auto fixed = readFixedFileInfo(queryVersionValue(*block, u"\\")->bytes);
    EXPECT_EQ(fixed->fileVersionMS, c.versionMS);
    EXPECT_EQ(fixed->fileVersionLS, c.versionLS);
  }
}

TEST(VersionInfo, AnswersQueryPathsAsVerQueryValueW) {
  using namespace fixture;
  // Version 6.1.7601.17514 with two translations. Only the first translation has a string table,
  // and Comments has an empty value.
  const auto bytes = write(versionInfo(6, 1, 7601, 17514,
                                       {table(u"040904B0", {text(u"FileVersion", u"6.1.7601.17514 (win7sp1_rtm.101119-1850)"),
                                                            text(u"ProductName", u"Microsoft\u00AE Windows\u00AE"),
                                                            text(u"Comments", u"")})},
                                       {{0x409, 0x4B0}, {0x407, 0x4E4}}));
  const ByteView block = viewOf(bytes);

  struct Case {
    std::u16string path;
    bool found;
    std::u16string text;
  };
  // The cases show these rules: case is ignored, and repeated or trailing backslashes or a missing
  // leading one are accepted. A table path itself is found with empty text, names must match
  // whole, and a translation without a table is not found.
  const Case cases[] = {
      {u"\\StringFileInfo\\040904B0\\FileVersion", true, u"6.1.7601.17514 (win7sp1_rtm.101119-1850)"},
      {u"\\stringfileinfo\\040904b0\\productname", true, u"Microsoft\u00AE Windows\u00AE"},
      {u"\\\\StringFileInfo\\\\040904B0\\ProductName\\", true, u"Microsoft\u00AE Windows\u00AE"},
      {u"StringFileInfo\\040904B0\\ProductName", true, u"Microsoft\u00AE Windows\u00AE"},
      {u"\\StringFileInfo\\040904B0\\Comments", true, u""},
      {u"\\StringFileInfo\\040904B0\\", true, u""},
      {u"\\StringFileInfo\\040904B0\\FileVersio", false, u""},
      {u"\\StringFileInfo\\040904B0\\FileVersionX", false, u""},
      {u"\\StringFileInfo\\040704E4\\", false, u""},
      {u"\\StringFileInfo\\040904E4\\ProductName", false, u""},
      {u"\\VarFileInfo\\Nothing", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toUtf8(c.path));
    const auto value = queryVersionValue(block, c.path);
    ASSERT_EQ(value.has_value(), c.found);
    if (value) {
      EXPECT_EQ(versionText(*value), c.text);
    }
  }

  const auto version = queryVersionValue(block, u"\\StringFileInfo\\040904B0\\FileVersion");
  // FileVersion holds 40 characters, so the stored length is 41 and the span 80 bytes.
  EXPECT_TRUE(version->text);
  EXPECT_EQ(version->length, 41u) << "characters with the NUL, as stored";
  EXPECT_EQ(version->bytes.size(), 80u) << "the span leaves the NUL out";

  // The empty path and "\" both give the fixed info.
  for (const std::u16string root : {u"\\", u""}) {
    const auto fixed = queryVersionValue(block, root);
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->text);
    EXPECT_EQ(fixed->bytes.size(), 52u);
    // fileVersionLS packs c and d, here 7601 and 17514.
    EXPECT_EQ(readFixedFileInfo(fixed->bytes)->fileVersionLS, (7601u << 16) | 17514);
  }
  const auto pairs = readTranslations(queryVersionValue(block, u"\\VarFileInfo\\Translation")->bytes);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].language, 0x407);
  EXPECT_EQ(pairs[1].codePage, 0x4E4);

  // Strings come in stored order, each with the key of its table; the empty Comments still counts.
  const auto strings = listVersionStrings(block);
  ASSERT_EQ(strings.size(), 3u);
  EXPECT_EQ(strings[1].name, u"ProductName");
  EXPECT_EQ(strings[1].table, u"040904B0");
}

TEST(VersionInfo, SurvivesMalformedNodes) {
  using namespace fixture;
  // A string whose wValueLength counts bytes, not characters: the text still ends at its NUL.
  Node doubled = text(u"FileVersion", u"1.2.3.4");
  // Seven characters plus the NUL are 8 characters but 16 bytes; here the byte count is stored.
  doubled.valueLength = 16;
  // A string whose wValueLength is too small: callers read to the NUL anyway.
  Node shortLength = text(u"ProductName", u"Korvane");
  // 3 instead of 8.
  shortLength.valueLength = 3;
  // No translations are given, so there is no VarFileInfo node, hence the failing Translation
  // query below.
  const auto good = write(versionInfo(1, 2, 3, 4, {table(u"040904E4", {doubled, shortLength})}, {}));
  EXPECT_EQ(queryText(viewOf(good), u"\\StringFileInfo\\040904E4\\FileVersion"), u"1.2.3.4");
  EXPECT_EQ(queryText(viewOf(good), u"\\StringFileInfo\\040904E4\\ProductName"), u"Korvane");
  EXPECT_FALSE(queryVersionValue(viewOf(good), u"\\VarFileInfo\\Translation"));

  // Every cut of the block, and every byte set to 0 or 0xFF, gives answers or nothing, never a
  // read outside the block (the sanitizers check).
  for (std::size_t cut = 0; cut <= good.size(); ++cut) {
    // Every length from 0 to the whole block, both ends included.
    const ByteView part(good.data(), cut);
    queryVersionValue(part, u"\\StringFileInfo\\040904E4\\ProductName");
    listVersionStrings(part);
  }
  for (std::size_t at = 0; at < good.size(); ++at)
    for (std::uint8_t b : {0x00, 0xFF}) {
      // Each byte is tried at 0 and at 0xFF, which makes twice as many variants as bytes.
      auto damaged = good;
      damaged[at] = b;
      queryVersionValue(viewOf(damaged), u"\\StringFileInfo\\040904E4\\FileVersion");
      listVersionStrings(viewOf(damaged));
    }

  // A child of length 0 ends the search among its siblings, as in VerQueryValueW.
  auto zero = good;
  // The root's header and key (38 bytes, padded to 40), the fixed info, StringFileInfo's header and key.
  const std::size_t tableAt = 40 + 52 + 6 + 30;
  ASSERT_EQ(zero[tableAt + 6], '0');
  // The table's wLength becomes 0, so it hides the FileVersion below it.
  zero[tableAt] = zero[tableAt + 1] = 0;
  EXPECT_FALSE(queryVersionValue(viewOf(zero), u"\\StringFileInfo\\040904E4\\FileVersion"));
}

TEST(VersionInfo, FindsTheResourceInPe32AndPe32PlusFiles) {
  using namespace fixture;
  // Type 16, ID 1 holds the block; types 3 and 24 hold 4 other bytes on either side of it in the
  // directory.
  const auto block = write(versionInfo(2, 0, 0, 1, {table(u"040904B0", {text(u"CompanyName", u"Korvane")})}, {{0x409, 0x4B0}}));
  const Bytes other = {1, 2, 3, 4};
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "PE32+" : "PE32");
    const auto file = peFile(plus, {{3, 1, 0x409, other}, {16, 1, 0x409, block}, {24, 1, 0, other}});
    const auto headers = readPeHeaders(viewOf(file));
    ASSERT_TRUE(headers);
    EXPECT_EQ(headers->pe32Plus, plus);
    const auto found = findVersionInfo(viewOf(file));
    ASSERT_TRUE(found);
    // The data entry's size is the block's size, and the span found must match it exactly.
    EXPECT_EQ(found->size(), block.size());
    EXPECT_EQ(queryText(*found, u"\\StringFileInfo\\040904B0\\CompanyName"), u"Korvane");
  }
  // Only ID 1 is the version resource.
  EXPECT_FALSE(findVersionInfo(viewOf(peFile(false, {{16, 2, 0x409, block}}))));
  EXPECT_FALSE(findVersionInfo(viewOf(peFile(false, {{3, 1, 0x409, block}}))));
  EXPECT_FALSE(findVersionInfo(viewOf(peFile(false, {}))));
}

TEST(VersionInfo, ChoosesTheLanguageAsFindResourceDoes) {
  using namespace fixture;
  auto blockNamed = [](std::u16string company) {
    return write(versionInfo(1, 0, 0, 0, {table(u"040904B0", {text(u"CompanyName", std::move(company))})}, {}));
  };
  struct Case {
    const char* name;
    std::vector<std::uint16_t> languages;
    std::u16string expected;
  };
  // Each block's CompanyName is its own language in hex, so the text tells which one was chosen.
  // peFile's maps store languages in ascending ID order, so {0x040C, 0x0407} is stored with 0x0407
  // first.
  const Case cases[] = {
      {"neutral first", {0x0407, 0x0000, 0x0409}, u"0000"},
      {"English (United States) before others", {0x0407, 0x0409, 0x040C}, u"0409"},
      {"otherwise the first stored", {0x040C, 0x0407}, u"0407"},  // stored in ID order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Resource> resources;
    for (auto language : c.languages) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", language);
      resources.push_back({16, 1, language, blockNamed(fromAscii(hex))});
    }
    const auto file = peFile(false, resources);
    const auto block = findVersionInfo(viewOf(file));
    ASSERT_TRUE(block);
    EXPECT_EQ(queryText(*block, u"\\StringFileInfo\\040904B0\\CompanyName"), c.expected);
  }
}

TEST(PeHeaders, RefusesWhatIsNotAPeFile) {
  using namespace fixture;
  const auto good = peFile(true, {{16, 1, 0x409, write(versionInfo(1, 0, 0, 0, {}, {}))}});
  ASSERT_TRUE(readPeHeaders(viewOf(good)));
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  };
  // Offset 0x3F is the top byte of e_lfanew, making it 0x7F000080. 0x98 is the low byte of the
  // 0x20B magic, giving 0x207.
  const Case cases[] = {
      {"no MZ", 0, 'X'},
      {"PE header offset outside the file", 0x3F, 0x7F},
      {"no PE signature", 0x81, 'X'},
      {"unknown optional header", 0x98, 0x07},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto bad = good;
    bad[c.at] = c.value;
    EXPECT_FALSE(readPeHeaders(viewOf(bad)));
    EXPECT_FALSE(findVersionInfo(viewOf(bad)));
  }
  // Cut files: the headers or the resource may be missing, nothing is read past the end.
  for (std::size_t cut = 0; cut < good.size(); cut += 7) {
    const ByteView part(good.data(), cut);
    const auto block = findVersionInfo(part);
    if (block) {
      EXPECT_LE(block->data() + block->size(), good.data() + cut);
    }
  }
}

TEST(PeHeaders, MapsAddressesThroughTheSectionTable) {
  PeHeaders headers;
  // The expectations below map an RVA to the section's raw offset plus its distance from the
  // section's start, so 0x2010 maps to 0xA00 + 0x10.
  headers.sections = {{".text", 0x1000, 0x800, 0x600, 0x400}, {".rsrc", 0x2000, 0x300, 0x400, 0xA00}};
  EXPECT_EQ(headers.fileOffsetOf(0x1000, 0x600), 0x400u);
  EXPECT_EQ(headers.fileOffsetOf(0x2010, 4), 0xA10u);
  EXPECT_FALSE(headers.fileOffsetOf(0x1000, 0x601)) << "past the section's raw data";
  // Just below the first section.
  EXPECT_FALSE(headers.fileOffsetOf(0x0FFF, 1));
  // Two bytes from 0x23FF end at 0x2401, past the second section.
  EXPECT_FALSE(headers.fileOffsetOf(0x23FF, 2));
  // RVA plus size overflows 32 bits and must not wrap into a match.
  EXPECT_FALSE(headers.fileOffsetOf(0xFFFFFFFF, 0xFFFFFFFF));
}

}  // namespace
}  // namespace korvane::formats::pe
