// What the main window hands to its dialogs and row commands.

#include "window/MainWindow.h"

#include <commctrl.h>
#include <commdlg.h>

#include "resource.h"
#include "commands/RowCommands.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/AdvancedOptionsDialog.h"
#include "dialogs/ColumnSettingsDialog.h"
#include "dialogs/CrashReportDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/PropertiesDialog.h"
#include "dialogs/QuickFilterBar.h"

namespace korvane::window {

// Members are built in declaration order, so settings_ exists before list_ takes a reference to
// it, and icons_ exists before its address is handed over.
MainWindow::MainWindow(const CommandLine& line, std::u16string configurationFile)
    : commandLine_(line),
      configurationFile_(std::move(configurationFile)),
      settings_(std::make_unique<config::Settings>()),
      statusBar_(statusLinkLabel(), statusLinkAddress()),
      list_(std::make_unique<actions::ActionListView>(*settings_, nullptr)) {
  list_->setIconLookup(&icons_);
  className_ = L"Korvane";
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KORVANE));
}

// Construction and destruction live here, where the dialogs' types are complete.
MainWindow::~MainWindow() {
  // A window still open ends as the user would end it: its settings are saved.
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
  // The bar is released only after the window is gone, so onDestroy can still read its values.
  destroyQuickFilterBar();
  if (popupMenu_ != nullptr) DestroyMenu(popupMenu_);
}

void MainWindow::createQuickFilterBar() {
  // The bar edits a working copy of the settings' quick filter; takeQuickFilterSettings copies it
  // back.
  quickFilterWorkingCopy_ = settings_->quickFilter;
  quickFilterBar_ = std::make_unique<dialogs::QuickFilterBar>(quickFilterWorkingCopy_);
  quickFilterBar_->createModeless(handle_);
  // The bar is created hidden or shown to match the saved quick filter switch.
  showQuickFilterBar(config::isOn(settings_->useQuickFilter));
}

void MainWindow::destroyQuickFilterBar() { quickFilterBar_.reset(); }

void MainWindow::showQuickFilterBar(bool show) {
  if (const HWND bar = quickFilterBarWindow()) ShowWindow(bar, show ? SW_SHOW : SW_HIDE);
}

int MainWindow::quickFilterBand() const {
  // Without a bar window the band is a fixed 220. Otherwise it is the group box's bottom plus 6,
  // so 80 gives 86.
  if (quickFilterBarWindow() == nullptr) return 220;
  return quickFilterBar_->groupBoxBottom() + 6;
}

void MainWindow::takeQuickFilterSettings() {
  // exchange(false) pulls the bar's controls into the working copy. The copy is then stored even
  // when no bar window exists.
  if (quickFilterBarWindow() != nullptr) quickFilterBar_->exchange(false);
  settings_->quickFilter = quickFilterWorkingCopy_;
}

void MainWindow::focusQuickFilterEdit() {
  if (quickFilterBar_ && quickFilterBar_->editBox() != nullptr) SetFocus(quickFilterBar_->editBox());
}

void MainWindow::filterRows() { list_->filterRows(settings_->quickFilter); }

HWND MainWindow::quickFilterBarWindow() const { return quickFilterBar_ ? quickFilterBar_->handle() : nullptr; }

HWND MainWindow::findDialogWindow() const { return findDialog_ ? findDialog_->handle() : nullptr; }

void MainWindow::openFindDialog() {
  // The dialog is created on first use and kept; later calls reopen it with the list's current
  // find text.
  if (!findDialog_) findDialog_ = std::make_unique<dialogs::FindDialog>();
  findDialog_->open(handle_, list_->findText());
}

void MainWindow::onFindMessage(LPARAM record) {
  const auto* find = reinterpret_cast<const FINDREPLACEW*>(record);
  if (find == nullptr) return;
  // FR_FINDNEXT searches with the dialog's query. FR_DIALOGTERM tells the dialog object it closed
  // and gives focus back to the list.
  if (find->Flags & FR_FINDNEXT) {
    list_->findNext(dialogs::FindDialog::queryOf(*find));
  } else if (find->Flags & FR_DIALOGTERM) {
    if (findDialog_) findDialog_->closed();
    list_->focus();
  }
}

void MainWindow::showProperties() {
  if (const listview::ReportRow* row = list_->singleSelectedRow()) dialogs::runProperties(handle_, *list_, *row);
  list_->focus();
}

bool MainWindow::runDialogCommand(int command) {
  switch (command) {
    case IDM_ADVANCED_OPTIONS:
      // The list reloads only when the options dialog returns true.
      if (dialogs::runAdvancedOptions(handle_, *settings_)) post(kReload);
      return true;
    case IDM_ABOUT:
      dialogs::runAbout(handle_);
      list_->focus();
      return true;
    case IDM_SAVE_SELECTED:
      commands::saveSelectedItems(handle_, *list_, *settings_);
      return true;
    case IDM_COPY_SELECTED:
      commands::copySelectedItems(handle_, *list_);
      return true;
    case IDM_COPY_FILES_LIST:
      commands::copyFilesList(handle_, *list_, copyBuffer_);
      return true;
    case IDM_HTML_ALL:
    case IDM_HTML_SELECTED:
      commands::htmlReport(handle_, *list_, *settings_, reportPath_, command == IDM_HTML_SELECTED);
      return true;
    case IDM_CHOOSE_COLUMNS:
      dialogs::runColumnSettings(*list_, handle_);
      // After the column dialog, the filter is applied again, but only while it is on with
      // columnsMode 2.
      if (config::isOn(settings_->useQuickFilter) && settings_->quickFilter.columnsMode == 2) applyQuickFilter();
      return true;
    case IDM_FIND:
      openFindDialog();
      return true;
#ifdef KORVANE_TEST_COMMANDS
    // This case exists only in builds defining KORVANE_TEST_COMMANDS; elsewhere the command falls
    // to default and returns false.
    case kProvokeFaultCommand:
      dialogs::provokeFaultForTesting();
      return true;
#endif
    default:
      return false;
  }
}

}  // namespace korvane::window
