#pragma once
// The demonstration installation: a small offline Windows tree, written by the project's own
// artifact writers, in which every one of the 22 action types occurs, with times spread over the
// four weeks before `now`.

#include <cstdint>
#include <filesystem>

namespace korvane::demo {

// Writes the tree under `root` (created; must be empty or missing). Throws on I/O failure.
void writeDemoImage(const std::filesystem::path& root, std::uint64_t now);

}  // namespace korvane::demo
