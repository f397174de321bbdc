#pragma once
// Files and folders opened: the shortcuts Windows leaves in the user's Recent folder.

#include <string>

#include "platform/FileSystem.h"

namespace korvane {

struct RecentShortcutRecord {
  platform::FindRecord shortcutEntry;  // the shortcut file's own directory entry
  std::u16string targetPath;           // at most 259 characters
};

class RecentShortcutSink {
 public:
  virtual ~RecentShortcutSink() = default;
  virtual void onRecentShortcut(const RecentShortcutRecord& record) {}
};

// The special-folder number of the Recent folder.
inline constexpr int kCsidlRecent = 8;

// Every "*.lnk" of the Recent folder whose target is a file-system path, in folder order.
void collectRecentShortcuts(RecentShortcutSink& sink);

}  // namespace korvane
