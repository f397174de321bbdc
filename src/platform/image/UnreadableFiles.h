#pragma once
// Files of the image that exist but could not be read (too large to hold, out of memory, a read
// error part way): the readers go on without them, and the command-line export names each one
// on standard error and ends with a failure status, so a run never silently loses evidence.

#include <filesystem>
#include <string>
#include <vector>

namespace korvane::platform::image {

struct UnreadableFile {
  std::filesystem::path path;
  std::string reason;  // "too large to read (N bytes)", ...
};

// Notes a file (once per path and reason).
void noteUnreadable(const std::filesystem::path& path, std::string reason);
// The files noted since the last call, in the order noted; the list is emptied.
std::vector<UnreadableFile> takeUnreadableFiles();

}  // namespace korvane::platform::image
