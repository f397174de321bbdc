#pragma once
// The demonstration installation: a small offline Windows tree, written by the project's own
// artifact writers, in which every one of the 22 action types occurs, with times spread over the
// four weeks before `now`.

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace korvane::demo {

// The current time as a FILETIME, for the `now` of a demonstration.
inline std::uint64_t currentFileTime() {
  const auto since1970 =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return (static_cast<std::uint64_t>(since1970) + 11644473600ULL) * 10000000ULL;
}

// Writes the tree under `root` (created; must be empty or missing). Throws on I/O failure.
void writeDemoImage(const std::filesystem::path& root, std::uint64_t now);

}  // namespace korvane::demo
