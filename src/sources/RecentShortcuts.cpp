#include "sources/RecentShortcuts.h"

#include "base/StringOps.h"
#include "platform/Platform.h"
#include "support/FileFinder.h"

namespace korvane {

void collectRecentShortcuts(RecentShortcutSink& sink) {
  auto& platform = platform::current();
  std::u16string recent;
  if (!platform.shell->specialFolderPath(kCsidlRecent, recent)) recent.clear();
  FileFinder finder;
  finder.open(u"*.lnk", recent);
  while (finder.next()) {
    if (finder.record().attributes & file_attribute::directory) continue;
    RecentShortcutRecord record;
    std::u16string target;
    if (!platform.shell->shortcutTarget(finder.fullPath(), target, record.shortcutEntry)) continue;
    record.targetPath = bounded(target, kPathCapacity);
    // The item is timed by the shortcut file itself: its own entry, unless its name begins with
    // a full stop (then the target's data stored in the shortcut stays).
    platform::FindRecord own;
    if (auto search = platform.files->findFirst(finder.fullPath(), own)) {
      do {
        if (!own.name.empty() && own.name[0] != u'.') {
          record.shortcutEntry = own;
          break;
        }
      } while (search->next(own));
    }
    sink.onRecentShortcut(record);
  }
}

}  // namespace korvane
