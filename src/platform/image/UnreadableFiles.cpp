/*
 * Keeps one process-wide list of unreadable files behind a single mutex. noteUnreadable appends a
 * path and reason unless that exact pair is already listed. takeUnreadableFiles swaps the list out
 * under the lock, so the caller gets everything noted so far and a note made afterwards goes to
 * the next take.
 */
#include "platform/image/UnreadableFiles.h"

#include <algorithm>
#include <mutex>

namespace korvane::platform::image {
namespace {

std::mutex& guard() {
  static std::mutex mutex;
  return mutex;
}

std::vector<UnreadableFile>& noted() {
  static std::vector<UnreadableFile> files;
  return files;
}

}  // namespace

void noteUnreadable(const std::filesystem::path& path, std::string reason) {
  const std::lock_guard lock(guard());
  auto& files = noted();
  const bool known = std::any_of(files.begin(), files.end(), [&](const UnreadableFile& file) {
    return file.path == path && file.reason == reason;
  });
  if (!known) files.push_back(UnreadableFile{path, std::move(reason)});
}

std::vector<UnreadableFile> takeUnreadableFiles() {
  const std::lock_guard lock(guard());
  std::vector<UnreadableFile> files;
  files.swap(noted());
  return files;
}

}  // namespace korvane::platform::image
