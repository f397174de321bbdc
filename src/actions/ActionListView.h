#pragma once
// The program's one list: the table of actions shown in the list view. It adds what only a
// window needs: each row's icon and the colours of its cells.

#include <cstdint>
#include <string>
#include <string_view>

#include "actions/ActionItem.h"
#include "actions/ActionTable.h"
#include "actions/Collect.h"
#include "base/Containers.h"
#include "config/Settings.h"
#include "listview/ReportListView.h"
#include "platform/TimeService.h"

namespace korvane::actions {

// The small icon of a name in the system image list: SHGetFileInfoW with SHGFI_ICON,
// SHGFI_USEFILEATTRIBUTES and SHGFI_SMALLICON (the icon handle destroyed at once, only its
// index kept). The window provides it; without one every row has image 0.
class IconLookup {
 public:
  virtual ~IconLookup() = default;
  virtual int smallIconIndex(std::u16string_view name, std::uint32_t attributes) = 0;
};

// What a row's icon is looked up by.
struct IconQuery {
  std::u16string name;
  std::uint32_t attributes = 0;
  friend bool operator==(const IconQuery&, const IconQuery&) = default;
};
// A path on a remote or unknown drive, or a network path: its file name alone. No path: the
// generic program "a.exe". Otherwise the full path, as a folder when its file name has no dot
// or the row is a folder view.
IconQuery iconQueryOf(std::int32_t type, std::u16string_view path);

// A cell's colours while the control paints (exporting::kNoColor: the control's own).
struct RowColours {
  exporting::Color text = exporting::kNoColor;
  exporting::Color background = exporting::kNoColor;
  friend bool operator==(const RowColours&, const RowColours&) = default;
};
// With rowColourMode 2000, a background from a six-colour gradient that repeats every 80 rows;
// otherwise, with MarkOddEvenRows, black on light grey for odd positions.
RowColours rowColoursAt(int position, const config::Settings& settings);

class ActionListView : public ActionTable, public listview::ReportListView {
 public:
  // `settings` (the main window's record) must outlive the list.
  explicit ActionListView(config::Settings& settings, listview::ListControl* control = nullptr);

  void setIconLookup(IconLookup* lookup) { icons_ = lookup; }

  int rowImage(const listview::ReportRow& row) const override;
  bool isColumnSearchable(int) const override { return true; }
  void customDrawSubItem(listview::CellDraw& cell) override;

 private:
  IconLookup* icons_ = nullptr;
};

}  // namespace korvane::actions
