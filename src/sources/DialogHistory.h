#pragma once
// Files chosen in the Open and Save dialog boxes: the most recent one per extension, from the
// current user's two ComDlg32 lists.

#include <string>

#include "base/Types.h"

namespace korvane {

struct DialogMruRecord {
  std::u16string path;  // at most 259 characters
  FileTime time = 0;    // the extension sub-key's last-write time
};

class DialogMruSink {
 public:
  virtual ~DialogMruSink() = default;
  virtual void onDialogMru(const DialogMruRecord& record) {}
};

// The older list of plain paths ("OpenSaveMRU", "MRUList").
void collectOpenSaveMru(DialogMruSink& sink);
// The newer list of item-ID lists ("OpenSavePidlMRU", "MRUListEx").
void collectOpenSavePidlMru(DialogMruSink& sink);

}  // namespace korvane
