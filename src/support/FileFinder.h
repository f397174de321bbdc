#pragma once
// Directory enumeration through the platform's find records.

#include <memory>
#include <string>
#include <string_view>

#include "base/Containers.h"
#include "platform/FileSystem.h"

namespace korvane {

class FileFinder {
 public:
  static constexpr std::size_t kCapacity = 323;  // folder, search path and full path: 322 kept

  ~FileFinder() { close(); }
  // Prepares a search for `pattern` in `folder`; a search still open is closed. When the two
  // would not fit together the search path is empty and nothing is found.
  void open(std::u16string_view pattern, std::u16string_view folder);
  // The next entry ("." and "..", and folders, included); false when there are no more.
  bool next();
  // Ends the search; false when nothing was open.
  bool close();

  const platform::FindRecord& record() const { return record_; }
  // folder\name of the last entry, or empty when it would not fit.
  const std::u16string& fullPath() const { return fullPath_; }

 private:
  std::unique_ptr<platform::FileSearch> search_;
  bool started_ = false;
  std::u16string searchPath_;
  std::u16string folder_;
  std::u16string fullPath_;
  platform::FindRecord record_;
};

// Appends the full paths of the files (not folders) matching `pattern` in `folder`, sorted by
// name ignoring case. A path of 260 characters or more is stored as an empty string.
void listFilesSorted(StringList& list, std::u16string_view pattern, std::u16string_view folder);

}  // namespace korvane
