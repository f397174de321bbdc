#pragma once
// Shared test helpers: the real-artifact corpus, temporary folders, file bytes.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::testing {

// The corpus folder (KORVANE_CORPUS), or an empty path when it is absent. Tests over it call
// GTEST_SKIP() with a clear message when this is empty.
std::filesystem::path corpusRoot();
#define KORVANE_REQUIRE_CORPUS()                                                       \
  do {                                                                                 \
    if (::korvane::testing::corpusRoot().empty())                                      \
      GTEST_SKIP() << "the real-artifact corpus is absent (set KORVANE_CORPUS)";       \
  } while (0)

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object is destroyed.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes a file below the folder (creating its folders) and answers its path.
  std::filesystem::path write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const;
  std::filesystem::path write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);

// What a shell command prints on standard output; empty when it cannot be run (always so on
// Windows, where the peer tools of the tests are absent).
std::string commandOutput(const std::string& command);
// True when Debian's /usr/bin/python3 can import `module` (the libyal oracle bindings).
bool oracleModuleAvailable(const std::string& module);

}  // namespace korvane::testing
