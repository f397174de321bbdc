// korvane-demo-image DIR: writes the demonstration installation into DIR.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "DemoImage.h"

// Writes the demonstration installation into the one folder named on the command line, stamped
// with the current time. A wrong argument count exits with 2, a non-empty folder or an exception
// from the writer exits with 1, and success prints the folder and exits with 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: korvane-demo-image DIR\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::error_code ec;
  if (std::filesystem::exists(root, ec) && !std::filesystem::is_empty(root, ec)) {
    std::fprintf(stderr, "korvane-demo-image: %s is not empty\n", argv[1]);
    return 1;
  }
  const std::uint64_t now = korvane::demo::currentFileTime();
  try {
    korvane::demo::writeDemoImage(root, now);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korvane-demo-image: %s\n", e.what());
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
