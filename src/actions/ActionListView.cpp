/*
 * Adds what only a window needs to the action table: each row's icon and its cell colours.
 * rowImage builds an IconQuery from the row's type and pooled path, then asks the IconLookup the
 * window installed. customDrawSubItem takes colours from the settings through rowColoursAt.
 */
#include "actions/ActionListView.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/StringOps.h"
#include "base/Text.h"
#include "base/TimeConvert.h"
#include "export/ExportText.h"
#include "platform/Platform.h"
#include "support/Paths.h"
#include "support/Time.h"
#include "support/VersionInfo.h"

namespace korvane::actions {
namespace {

using exporting::Color;

// Red sits in the low byte, green in the next and blue in the third, so rgb(255, 176, 176) is
// 0xB0B0FF.
constexpr Color rgb(unsigned red, unsigned green, unsigned blue) { return red | (green << 8) | (blue << 16); }

// The first and last colours are equal, so the gradient ends where it began before it repeats.
constexpr Color kGradient[] = {rgb(255, 176, 176), rgb(255, 255, 176), rgb(176, 255, 176),
                               rgb(176, 176, 255), rgb(255, 176, 255), rgb(255, 176, 176)};
constexpr int kGradientMode = 2000;
constexpr int kGradientRows = 80;

// A drive root such as "C:\" when the path begins with a letter, a colon and a backslash.
bool hasDriveRoot(std::u16string_view path) {
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return false;
  const char16_t letter = path[0];
  return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

}  // namespace

IconQuery iconQueryOf(std::int32_t type, std::u16string_view path) {
  const std::u16string_view name = fileNamePart(path);
  if (hasDriveRoot(path)) {
    // The drive type is asked of the root alone, e.g. "C:\".
    const std::uint32_t drive = platform::current().volumes->driveType(path.substr(0, 3));
    // On a remote or unknown drive, only the file name is looked up, so the icon comes from the
    // name rather than the path.
    if (drive == platform::drive_type::remote || drive == platform::drive_type::unknown)
      return {std::u16string(name), 0};
  }
  // A network path ("\\server\...") is treated the same way: name only.
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return {std::u16string(name), 0};
  if (path.empty()) return {u"a.exe", 0};
  // "C:\Tools\bin" has no dot in its name and is looked up as a directory, while "C:\a.txt" is
  // looked up as a file.
  const bool folder = name.find(u'.') == std::u16string_view::npos ||
                      type == static_cast<std::int32_t>(ActionType::ViewFolderInExplorer);
  return {std::u16string(path), folder ? file_attribute::directory : 0u};
}

RowColours rowColoursAt(int position, const config::Settings& settings) {
  RowColours colours;
  if (settings.rowColourMode == kGradientMode) {
    // The step is position modulo 80, so row 85 takes the same colour as row 5.
    colours.background = exporting::gradient(position % kGradientRows, kGradientRows, kGradient);
  } else if (config::isOn(settings.markOddEvenRows) && position % 2 == 1) {
    colours.text = rgb(0, 0, 0);
    colours.background = rgb(224, 224, 224);
  }
  return colours;
}

ActionListView::ActionListView(config::Settings& settings, listview::ListControl* control)
    : ReportTable(makeRowBlock(), kDefaultSort), ActionTable(settings) {
  initialize(control, 1);
}

int ActionListView::rowImage(const listview::ReportRow& base) const {
  // Without an installed lookup, every row shows image 0.
  if (icons_ == nullptr) return 0;
  const auto& row = static_cast<const ActionRow&>(base);
  const IconQuery query = iconQueryOf(row.type, stringPool().getOrEmpty(row.pathIndex));
  return icons_->smallIconIndex(query.name, query.attributes);
}

void ActionListView::customDrawSubItem(listview::CellDraw& cell) {
  // The cell's item is its row position, so colours follow the displayed order.
  const RowColours colours = rowColoursAt(cell.item, settings());
  if (colours.text != exporting::kNoColor) cell.textColor = colours.text;
  if (colours.background != exporting::kNoColor) cell.background = colours.background;
}

}  // namespace korvane::actions
