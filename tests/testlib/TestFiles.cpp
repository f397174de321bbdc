/*
 * Backs the shared test helpers: it finds the corpus folder from the environment, makes temporary
 * folders that are written into and removed on destruction, reads whole files, and captures a
 * shell command's standard output, which the Python module probe builds on.
 */
#include "testlib/TestFiles.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace korvane::testing {

std::filesystem::path corpusRoot() {
  const char* env = std::getenv("KORVANE_CORPUS");
  // An unset or empty KORVANE_CORPUS gives an empty path, which KORVANE_REQUIRE_CORPUS takes as
  // the corpus being absent.
  if (env == nullptr || *env == 0) return {};
  std::error_code ec;
  std::filesystem::path root(env);
  // A value that names no directory, or one whose status cannot be read (the error_code swallows
  // it), also gives an empty path, so tests skip instead of failing.
  if (!std::filesystem::is_directory(root, ec)) return {};
  return root;
}

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  // The counter keeps folders made within one process apart, and the clock stamp and random number
  // keep separate test processes apart, so two objects do not share a folder.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("korvane-test-" + std::to_string(stamp) + "-" + std::to_string(random()) + "-" +
           std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing; a folder that cannot be removed is
  // left behind.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
  const auto target = path_ / relative;
  // Makes the intermediate folders of a relative name such as "a/b/c.bin" first.
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return target;
}

std::filesystem::path TempFolder::write(const std::string& relative, const std::string& text) const {
  return write(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string commandOutput(const std::string& command) {
  std::string output;
#if !defined(_WIN32)
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  // Reads until fread returns 0, at end of output or on error, and appends exactly the bytes read.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
#else
  (void)command;
#endif
  return output;
}

bool oracleModuleAvailable(const std::string& module) {
  std::error_code ec;
  // The echo runs only when the import succeeds, and the import's error text is discarded, so the
  // output is exactly "yes\n" only for an importable module.
  return std::filesystem::exists("/usr/bin/python3", ec) &&
         commandOutput("/usr/bin/python3 -c 'import " + module + "' 2>/dev/null && echo yes") == "yes\n";
}

}  // namespace korvane::testing
