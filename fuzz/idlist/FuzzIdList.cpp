// Item-ID list reader: any bytes as a list and as single items.

#include <cstddef>
#include <cstdint>

#include "formats/idlist/ItemIdList.h"
#include "formats/idlist/PathFromIdList.h"
#include "formats/idlist/ShellItem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::formats;
  const ByteView bytes(data, size);
  const idlist::FolderLookup folders = [](const idlist::ShellFolder&) -> std::optional<std::u16string> {
    return u"C:\\Users\\f\\Desktop";
  };
  (void)idlist::pathFromIdList(bytes, folders);
  // The ShellBags' walk: item by item, folders inside archives included.
  idlist::PathWalk walk(folders, idlist::ArchiveContents::Joined);
  for (const ByteView item : idlist::splitItems(bytes).items) {
    (void)idlist::readShellItem(item);
    walk = walk.below(item);
    (void)walk.path();
  }
  (void)idlist::itemDisplayName(bytes);
  return 0;
}
