// Real prefetch files of every Windows generation, read through an image the test builds around
// them: the system volume is learnt from the files themselves and every executable is found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "base/StringOps.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/prefetch/CompressedPrefetch.h"
#include "platform/Platform.h"
#include "platform/image/ImageDecompressor.h"
#include "platform/image/ImagePlatform.h"
#include "sources/Prefetch.h"
#include "support/Paths.h"
#include "testlib/TestFiles.h"

namespace fs = std::filesystem;

namespace korvane {
namespace {

struct Counter : PrefetchSink {
  int files = 0, mapped = 0, runs = 0;
  std::vector<std::u16string> paths;
  void onPrefetchFile(const platform::FindRecord&, const ReferencedFileRecord& exe, const PrefetchRunRecord& r) override {
    ++files;
    if (exe.longPath.empty()) return;
    ++mapped;
    runs += r.runTimeCount > 1 ? static_cast<int>(r.runTimeCount) : 1;
    paths.push_back(exe.longPath);
  }
};

// The Prefetch folder of the installation under `folder`, collected as the offline program does.
void collectFromImage(const fs::path& folder, PrefetchSink& sink) {
  std::string error;
  auto root = platform::image::ImageRoot::open(folder, u"", error);
  ASSERT_TRUE(root) << error;
  platform::ScopedPlatform scope(platform::image::makeImagePlatform(root, u"korvane"));
  DriveTable drives;
  collectPrefetch(sink, u"C:\\Windows\\Prefetch", drives);
}

TEST(PrefetchCorpus, EveryGenerationMapsItsExecutables) {
  KORVANE_REQUIRE_CORPUS();
  const fs::path base = korvane::testing::corpusRoot() / "prefetch" / "EricZimmerman__Prefetch";
  struct Case {
    const char* folder;
    int minimumMapped;
  };
  // Files whose executable lay on another volume (the DCODE samples ran from \DEVICE\HARDDISKVOLUME3)
  // and, in Win7, files of a second machine give no row.
  for (const Case c : {Case{"Vista", 4}, Case{"Win7", 4}, Case{"Win8x", 12}, Case{"Win2012", 5}, Case{"Win2012R2", 6},
                       Case{"Win10", 5}, Case{"XPPro", 7}, Case{"Win2k3", 5}}) {
    if (!fs::is_directory(base / c.folder)) continue;
    korvane::testing::TempFolder image;
    fs::create_directories(image.path() / "Windows" / "Prefetch");
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(base / c.folder)) {
      if (entry.path().extension() != ".pf") continue;
      fs::copy_file(entry.path(), image.path() / "Windows" / "Prefetch" / entry.path().filename());
      ++copied;
    }
    Counter sink;
    collectFromImage(image.path(), sink);
    EXPECT_EQ(sink.files, copied) << c.folder;
    EXPECT_GE(sink.mapped, c.minimumMapped) << c.folder;
    for (const auto& path : sink.paths) EXPECT_TRUE(startsWithNoCase(path, u"C:\\")) << toUtf8(path);
  }
}


// What libscca (pyscca) reads from one file: the executable's name, the stored run times and the
// file names, as tests/formats/prefetch/pyscca_view.py prints them.
struct LibsccaFacts {
  bool readable = false;
  std::uint32_t version = 0;
  std::u16string executable;
  std::vector<FileTime> runTimes;
  std::vector<std::u16string> names;
};

std::map<std::size_t, LibsccaFacts> libsccaFacts(const std::vector<fs::path>& files) {
  const fs::path script = fs::path(__FILE__).parent_path().parent_path().parent_path() / "formats" / "prefetch" /
                          "pyscca_view.py";
  std::string command = "/usr/bin/python3 '" + script.string() + "'";
  for (const auto& file : files) command += " '" + file.string() + "'";
  std::map<std::size_t, LibsccaFacts> facts;
  std::istringstream lines(korvane::testing::commandOutput(command));
  LibsccaFacts* current = nullptr;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string kind;
    std::getline(fields, kind, '\t');
    std::string rest;
    std::getline(fields, rest);
    if (kind == "file") {
      current = &facts[std::stoul(rest)];
      current->readable = true;
    } else if (current == nullptr) {
      continue;
    } else if (kind == "error") {
      current->readable = false;
    } else if (kind == "version") {
      current->version = static_cast<std::uint32_t>(std::stoul(rest));
    } else if (kind == "exe") {
      current->executable = fromUtf8(rest);
    } else if (kind == "runtime") {
      current->runTimes.push_back(std::stoull(rest.substr(rest.find('\t') + 1)));
    } else if (kind == "name") {
      current->names.push_back(fromUtf8(rest.substr(rest.find('\t') + 1)));
    }
  }
  return facts;
}

// The manifest's machine-read summary of a corpus file, for the files libscca cannot open.
std::string manifestSummary(const std::string& relativePath) {
  std::ifstream in(korvane::testing::corpusRoot() / "MANIFEST.tsv");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("prefetch\t" + relativePath + "\t", 0) == 0) return line;
  return {};
}
std::string manifestField(const std::string& summary, const std::string& key) {
  const auto at = summary.find(" " + key + "=");
  if (at == std::string::npos) return {};
  const auto start = at + key.size() + 2;
  return summary.substr(start, summary.find_first_of(" \t", start) - start);
}

struct SourceRecord {
  ReferencedFileRecord executable;
  PrefetchRunRecord runs;
};

struct RecordsByName : PrefetchSink {
  std::map<std::u16string, SourceRecord> byName;
  void onPrefetchFile(const platform::FindRecord& entry, const ReferencedFileRecord& exe,
                      const PrefetchRunRecord& runs) override {
    byName[entry.name] = {exe, runs};
  }
};

// Every prefetch file of the corpus, compressed ones included, through the source as a user runs
// it: the executable it picks, its run times and how many it counts must be what the Part's rules
// give over libscca's reading of the same file (for version 31, which libscca cannot open, the
// manifest's independent header summary).
TEST(PrefetchCorpus, SourceRecordsAgreeWithLibscca) {
  KORVANE_REQUIRE_CORPUS();
  if (!korvane::testing::oracleModuleAvailable("pyscca"))
    GTEST_SKIP() << "pyscca (Debian's python3-libscca) is not installed";
  const fs::path corpus = korvane::testing::corpusRoot();
  std::vector<fs::path> sources;
  for (const auto& entry : fs::recursive_directory_iterator(corpus / "prefetch"))
    if (entry.is_regular_file() && entry.path().extension() == ".pf") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  ASSERT_GE(sources.size(), 100u);

  // The image holds the files as they are; libscca gets them uncompressed, as it reads no other form.
  korvane::testing::TempFolder image, plain;
  std::vector<fs::path> oracleInputs;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto bytes = korvane::testing::readFileBytes(sources[i]);
    fs::create_directories(image.path() / "Windows" / "Prefetch");
    fs::copy_file(sources[i], image.path() / "Windows" / "Prefetch" / (std::to_string(i) + ".pf"));
    const auto data = formats::prefetch::uncompressedPrefetch(formats::ByteView(bytes.data(), bytes.size()));
    oracleInputs.push_back(plain.write(std::to_string(i) + ".pf", data ? *data : bytes));
  }
  RecordsByName sink;
  collectFromImage(image.path(), sink);
  ASSERT_EQ(sink.byName.size(), sources.size());
  const auto facts = libsccaFacts(oracleInputs);

  int checked = 0, multiRun = 0, fromManifest = 0, tooLarge = 0, notFound = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string relative = fs::relative(sources[i], corpus).generic_string();
    SCOPED_TRACE(relative);
    const SourceRecord& got = sink.byName.at(fromUtf8(std::to_string(i) + ".pf"));
    if (fs::file_size(sources[i]) >= 500000) {  // never opened
      EXPECT_TRUE(got.executable.storedPath.empty());
      EXPECT_EQ(got.runs.lastRunTime, 0u);
      ++tooLarge;
      continue;
    }
    const LibsccaFacts& theirs = facts.count(i) ? facts.at(i) : LibsccaFacts{};
    if (!theirs.readable) {
      const std::string summary = manifestSummary(relative);
      if (summary.find("cannot open") == std::string::npos) {  // not a prefetch file at all
        EXPECT_TRUE(got.executable.storedPath.empty());
        continue;
      }
      // The executable's name, its last run and how many run times are filled, from the summary.
      const std::u16string exe = fromUtf8(manifestField(summary, "exe"));
      EXPECT_EQ(compareNoCaseN(fileNamePart(got.executable.storedPath), exe, 15), 0);
      EXPECT_EQ(formats::fileTimeIso(got.runs.lastRunTime).substr(0, 19) + "Z", manifestField(summary, "last_run"));
      const std::uint32_t filled = static_cast<std::uint32_t>(std::stoul(manifestField(summary, "stored_run_times")));
      EXPECT_EQ(got.runs.runTimeCount, filled);
      ++fromManifest;
      continue;
    }
    // The Part's rules over libscca's fields: the first of at most 51 names whose file-name part
    // matches the header's executable name on up to 15 characters, ignoring case.
    std::optional<std::size_t> match;
    for (std::size_t n = 0; n < theirs.names.size() && n < 51 && !match; ++n) {
      const std::u16string_view name = fileNamePart(theirs.names[n]);
      const std::size_t length = std::min<std::size_t>(name.size(), 15);
      if (theirs.executable.size() >= length && compareNoCaseN(name, theirs.executable, length) == 0) match = n;
    }
    if (!match) {  // the executable is not among the names examined: no row
      EXPECT_TRUE(got.executable.storedPath.empty());
      EXPECT_EQ(got.runs.lastRunTime, 0u);
      ++notFound;
      continue;
    }
    EXPECT_EQ(toUtf8(got.executable.storedPath), toUtf8(theirs.names[*match]));
    EXPECT_EQ(got.executable.index, static_cast<std::int32_t>(*match));
    ASSERT_FALSE(theirs.runTimes.empty());
    EXPECT_EQ(got.runs.lastRunTime, theirs.runTimes[0]);
    std::uint32_t counted = 0;
    if (theirs.version >= 25)
      while (counted < theirs.runTimes.size() && counted < 8 && (theirs.runTimes[counted] >> 32) != 0) ++counted;
    EXPECT_EQ(got.runs.runTimeCount, counted);
    for (std::uint32_t n = 0; n < counted; ++n) EXPECT_EQ(got.runs.runTimes[n], theirs.runTimes[n]) << "run " << n;
    if (counted > 1) ++multiRun;
    ++checked;
  }
  std::printf("checked %d (several runs: %d), from the manifest %d, too large %d, executable not named %d\n", checked,
              multiRun, fromManifest, tooLarge, notFound);
  EXPECT_GE(checked, 100);
  EXPECT_GE(multiRun, 20);
  EXPECT_EQ(fromManifest, 1);
  EXPECT_EQ(tooLarge, 3);
  EXPECT_LE(notFound, 3) << "a few programs do not name their own executable";
}

}  // namespace
}  // namespace korvane
