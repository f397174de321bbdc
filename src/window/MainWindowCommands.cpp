// The main window's commands: what each menu item, toolbar button and key does, and the
// enabled, checked and radio states of the menus and buttons.

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "resource.h"
#include "actions/ActionListView.h"
#include "platform/win32/Win32Text.h"
#include "window/MainWindow.h"
#include "window/ShellContextMenu.h"

namespace korvane::window {
namespace {

// Positions of the menu bar's submenus.
constexpr int kFileMenu = 0;
constexpr int kEditMenu = 1;
constexpr int kViewMenu = 2;
constexpr int kOptionsMenu = 3;

// The commands that act on rows, the rows they need, and the submenu that holds each; their
// toolbar buttons follow the menu items.
enum class Needs { OneSelected, AnySelected, AnyItems };
// Each entry ties a command to the rows it needs. updateMenuStates enables its menu item and
// toolbar button only when that need is met.
struct SelectionCommand {
  int submenu;
  UINT command;
  Needs needs;
};
// OneSelected means exactly one selected row, AnySelected at least one, and AnyItems at least one
// item in the list.
constexpr SelectionCommand kSelectionCommands[] = {
    {kFileMenu, IDM_PROPERTIES, Needs::OneSelected},      {kFileMenu, IDM_OPEN_FOLDER, Needs::OneSelected},
    {kFileMenu, IDM_SAVE_SELECTED, Needs::AnySelected},   {kEditMenu, IDM_COPY_SELECTED, Needs::AnySelected},
    {kEditMenu, IDM_COPY_FILES_LIST, Needs::AnySelected}, {kViewMenu, IDM_HTML_SELECTED, Needs::AnySelected},
    {kViewMenu, IDM_AUTO_SIZE_COLUMNS, Needs::AnyItems},  {kViewMenu, IDM_HTML_ALL, Needs::AnyItems},
    {kEditMenu, IDM_FIND, Needs::AnyItems},
};

// The commands that switch a setting on and off, checked while it is on.
struct SwitchCommand {
  int submenu;
  UINT command;
  // This is a pointer to the Settings member, read through options.*setting when the check marks
  // are set.
  std::int32_t config::Settings::*setting;
};
constexpr SwitchCommand kSwitchCommands[] = {
    {kViewMenu, IDM_GRID_LINES, &config::Settings::showGridLines},
    {kViewMenu, IDM_SHOW_TOOLTIPS, &config::Settings::showInfoTip},
    {kViewMenu, IDM_ODD_EVEN_ROWS, &config::Settings::markOddEvenRows},
    {kViewMenu, IDM_QUICK_FILTER, &config::Settings::useQuickFilter},
    {kOptionsMenu, IDM_TIME_IN_GMT, &config::Settings::showTimeInGMT},
    {kOptionsMenu, IDM_READ_ARCHIVE_LOGS, &config::Settings::readArchiveFiles},
};

using platform::win32::wide;

// The path of a row, for the commands that act on files.
std::u16string_view rowPath(actions::ActionListView& list, const listview::ReportRow& row) {
  // The rows of this list are treated as ActionRow. The view returned may be empty, and every
  // caller tests for that before acting.
  return list.stringPool().getOrEmpty(static_cast<const actions::ActionRow&>(row).pathIndex);
}

}  // namespace

void MainWindow::onCommand(int code, WPARAM wParam, LPARAM) {
  // Codes 0 and 1 are the menu and accelerator sources of WM_COMMAND; control notifications are
  // ignored.
  if (code != 0 && code != 1) return;
  const int command = LOWORD(wParam);
  config::Settings& options = *settings_;
  if (command >= IDM_ENCODING_DEFAULT && command <= IDM_ENCODING_UTF8) {
    // The encoding commands are contiguous, and the setting is the offset from
    // IDM_ENCODING_DEFAULT. So IDM_ENCODING_DEFAULT + 2 stores 2, which updateMenuStates turns
    // back into the radio mark.
    options.saveFileEncoding = command - IDM_ENCODING_DEFAULT;
    list_->setSaveEncoding(static_cast<exporting::SaveEncoding>(options.saveFileEncoding));
    updateMenuStates();
    return;
  }
  switch (command) {
    case IDM_QUICK_FILTER:
      toggleQuickFilter();
      return;
    case IDM_READ_ARCHIVE_LOGS:
      config::toggle(options.readArchiveFiles);  // read at the next Refresh
      updateMenuStates();
      return;
    case IDM_EXIT:
      // Sending WM_CLOSE takes the same route as closing the window from its frame.
      SendMessageW(handle_, WM_CLOSE, 0, 0);
      return;
    case IDM_OPEN_FOLDER:
      openFolderInExplorer();
      return;
    case IDM_PROPERTIES:
      showProperties();
      return;
    case IDM_ODD_EVEN_ROWS:
      config::toggle(options.markOddEvenRows);
      updateMenuStates();
      updateStatusText();
      // The list is repainted without erasing to show the new row marking.
      InvalidateRect(listControl(), nullptr, FALSE);
      return;
    case IDM_TIME_IN_GMT:
      config::toggle(options.showTimeInGMT);
      updateMenuStates();
      list_->redrawAll();
      return;
    case IDM_SHOW_TOOLTIPS:
      config::toggle(options.showInfoTip);
      updateMenuStates();
      applyListStyles();
      return;
    case IDM_REFRESH:
      // The reload is posted so it runs from the message loop after this command returns.
      post(kReload);
      return;
    case IDM_SELECT_ALL:
      list_->selectAll();
      return;
    case IDM_DESELECT_ALL:
      list_->deselectAll();
      return;
    case IDM_GRID_LINES:
      config::toggle(options.showGridLines);
      updateMenuStates();
      applyListStyles();
      return;
    case IDM_AUTO_SIZE_COLUMNS:
      list_->autoSizeColumns();
      return;
    default:
      // Commands not matched here go to the dialog commands; an unknown one is ignored.
      runDialogCommand(command);
      return;
  }
}

void MainWindow::updateMenuStates(HMENU popup) {
  if (handle_ == nullptr) return;
  const int selected = list_->selectedCount();
  const bool hasItems = list_->itemCount() > 0;
  for (const SelectionCommand& entry : kSelectionCommands) {
    bool on = false;
    switch (entry.needs) {
      case Needs::OneSelected: on = selected == 1; break;
      case Needs::AnySelected: on = selected >= 1; break;
      case Needs::AnyItems: on = hasItems; break;
    }
    // popup is passed along, so the context menu gets the same states as the menu bar when it is
    // given.
    enableMenuItem(popup, entry.submenu, entry.command, on);
    toolbar_.setEnabled(entry.command, on);
  }
  const config::Settings& options = *settings_;
  for (const SwitchCommand& entry : kSwitchCommands)
    checkMenuItem(entry.submenu, entry.command, config::isOn(options.*entry.setting));
  // The encodings are the first submenu of the Options menu.
  const HMENU encodings = GetSubMenu(GetSubMenu(GetMenu(handle_), kOptionsMenu), 0);
  CheckMenuRadioItem(encodings, IDM_ENCODING_DEFAULT, IDM_ENCODING_UTF8,
                     IDM_ENCODING_DEFAULT + static_cast<UINT>(options.saveFileEncoding), MF_BYCOMMAND);
}

void MainWindow::showContextMenu() {
  POINT cursor{};
  GetCursorPos(&cursor);
  // GetKeyState is negative while Shift is held. With exactly one selected row that has a path,
  // the shell's own menu for that file is shown instead.
  if (GetKeyState(VK_SHIFT) < 0) {
    if (const listview::ReportRow* row = list_->singleSelectedRow()) {
      const std::u16string_view path = rowPath(*list_, *row);
      if (!path.empty()) {
        ShellContextMenu menu;
        if (menu.prepare({wide(path)})) menu.show(handle_, cursor.x, cursor.y);
        // This returns even when prepare fails, so in that case no menu appears.
        return;
      }
    }
  }
  const HMENU menu = GetSubMenu(popupMenu_, 0);
  updateMenuStates(menu);
  TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, handle_, nullptr);
}

std::wstring folderToOpen(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return path.size() > MAX_PATH - 1 ? path.substr(0, MAX_PATH - 1) : path;
  const std::size_t slash = path.rfind(L'\\');
  // Otherwise the text before the last backslash is used, so C:\logs\a.txt gives C:\logs, and a
  // path with no backslash gives an empty string.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void MainWindow::openFolderInExplorer() {
  if (const listview::ReportRow* row = list_->singleSelectedRow()) {
    const std::u16string_view path = rowPath(*list_, *row);
    if (!path.empty()) {
      const std::wstring target = folderToOpen(wide(path));
      ShellExecuteW(handle_, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
    }
  }
  // Focus returns to the list whether or not anything was opened.
  list_->focus();
}

}  // namespace korvane::window
