/*
 * Wraps the platform's find-first/find-next search in a cursor that can be reopened, building
 * folder\name paths within a fixed capacity; listFilesSorted drains one cursor, keeps only files
 * and sorts them.
 */
#include "support/FileFinder.h"

#include <algorithm>
#include <vector>

#include "base/StringOps.h"
#include "base/Text.h"
#include "platform/Platform.h"

namespace korvane {

void FileFinder::open(std::u16string_view pattern, std::u16string_view folder) {
  close();
  copyBounded(folder_, kCapacity, folder);
  // Counting one separator: a 300-character folder and a 22-character pattern give 323, reaching
  // kCapacity, so the search path stays empty and the first next() returns false.
  if (folder_.size() + pattern.size() + 1 >= kCapacity) searchPath_.clear();
  else joinPath(searchPath_, folder_, pattern);
}

bool FileFinder::next() {
  if (!started_) {
    started_ = true;
    if (searchPath_.empty()) return false;
    search_ = platform::current().files->findFirst(searchPath_, record_);
    if (!search_) return false;
  } else {
    if (!search_) return false;
    if (!search_->next(record_)) {
      // Dropping the finished search makes every later call return false at once, without asking
      // the platform again.
      search_.reset();
      return false;
    }
  }
  if (folder_.size() + record_.name.size() + 1 >= kCapacity) fullPath_.clear();
  else joinPath(fullPath_, folder_, record_.name);
  return true;
}

bool FileFinder::close() {
  // Clearing started_ lets the next open() begin a fresh search.
  started_ = false;
  if (!search_) return false;
  search_.reset();
  return true;
}

void listFilesSorted(StringList& list, std::u16string_view pattern, std::u16string_view folder) {
  std::vector<platform::FindRecord> found;
  FileFinder finder;
  finder.open(pattern, folder);
  while (finder.next()) {
    if ((finder.record().attributes & file_attribute::directory) == 0) found.push_back(finder.record());
  }
  std::sort(found.begin(), found.end(), [](const platform::FindRecord& a, const platform::FindRecord& b) {
    return compareNoCase(a.name, b.name) < 0;
  });
  for (const auto& record : found) {
    // A path too long is added as an empty string rather than skipped, so the list keeps one entry
    // per file found.
    if (record.name.size() + folder.size() + 1 >= kPathCapacity) list.add(u"");
    else list.add(joinPath(folder, record.name));
  }
}

}  // namespace korvane
