/*
 * Builds and runs the main window. onCreate makes the menu bar, status bar, toolbar and owner-data
 * list, loads the settings and the window placement, creates the quick filter bar, and posts
 * kReload so the rows load once the message loop runs. windowProc handles the window's own posted
 * messages and the status link's cursor and drawing, then passes every message on to dispatch.
 * Notifications go to each control in turn. reload and applyQuickFilter wrap the list engine's
 * work in redraw suppression and a wait cursor, then refresh the status counts, and onDestroy
 * saves once and ends the message loop.
 */
#include "window/MainWindow.h"

#include <commctrl.h>

#include <array>
#include <cstring>

#include "resource.h"
#include "config/ProfileSettingsStore.h"
#include "export/ExportText.h"
#include "support/Localisation.h"
#include "platform/win32/Win32Text.h"
#include "support/Paths.h"
#include "ui/Menus.h"
#include "ui/ScrambledText.h"
#include "ui/WindowHelpers.h"

namespace korvane::window {
namespace {

// The status link's label and address, scrambled while compiling.
constexpr auto kLinkLabel = ui::scramble("Korvane - timeline of user actions");
constexpr auto kLinkAddress = ui::scramble("https://korvane.example/");

using platform::win32::wide;

}  // namespace

// Both functions unscramble on each call; the constructor hands their results to the status bar.
std::wstring statusLinkLabel() { return wide(ui::unscrambleText(kLinkLabel)); }
std::wstring statusLinkAddress() { return wide(ui::unscrambleText(kLinkAddress)); }

std::wstring reportFilePath(const std::wstring& programFolder, const std::wstring& temporaryFolder) {
  std::wstring folder = programFolder;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // The temporary folder is used when the program folder's attributes cannot be read or it is
  // marked read-only.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) folder = temporaryFolder;
  static constexpr std::wstring_view kName = L"report.html";
  // The test always counts one character for a separator, even when the folder already ends with
  // one. With the 11 characters of the name, a 247-character folder gives 259 and passes, while a
  // 248-character folder gives 260 and yields an empty path.
  if (folder.size() + kName.size() + 1 >= MAX_PATH) return {};
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder + std::wstring(kName);
}

// All conditions must hold: more than 20 pixels wide and high, the right edge more than 5 pixels
// past the screen's left, the top at most 10 pixels above the screen's top, the left and top edges
// more than 20 pixels inside the right and bottom, and a nonzero show command. For example, on a
// screen spanning 0 to 1920, a left edge of 1910 fails because 1930 is not below 1920.
bool placementFits(const RECT& normal, UINT showCommand, const ScreenArea& screen) {
  return normal.right - normal.left > 20 && normal.bottom - normal.top > 20 && normal.right > screen.left + 5 &&
         normal.top >= screen.top - 10 && normal.left + 20 < screen.right && normal.top + 20 < screen.bottom &&
         showCommand != 0;
}

// ---- Construction ------------------------------------------------------------------------------

HWND MainWindow::create() {
  return Window::create(0, L"Korvane", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480);
}

int MainWindow::initialShowCommand() const {
  std::uint32_t show = 0;
  // savedPlacement_ holds the raw bytes of a WINDOWPLACEMENT, whose showCmd sits at byte offset 8
  // after length and flags. Any value other than maximised, including zero from an unfilled
  // buffer, starts as SW_SHOW.
  std::memcpy(&show, savedPlacement_.data() + 8, sizeof show);
  return show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOW;
}

// ---- Creation ----------------------------------------------------------------------------------

void MainWindow::onCreate() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  menuBar_ = ui::loadTranslatedMenu(IDR_MAIN_MENU);
  SetMenu(handle_, menuBar_);

  statusBar_.create(handle_);
  // The toolbar is handed the menu bar that was just set, because it reads its tooltip text from
  // there.
  toolbar_.create(handle_, menuBar_);

  const HWND control = CreateWindowExW(
      0, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_OWNERDATA | LVS_ALIGNLEFT | LVS_SHOWSELALWAYS | LVS_REPORT, 0,
      0, 400, 200, handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
  listControl_.attach(control, kListId, *list_);
  listControl_.onDoubleClick = [this] { showProperties(); };
  listControl_.onSelectionChange = [this] {
    // One status and menu update for a run of changes (a click changes two items).
    if (selectionUpdatePending_) return;
    selectionUpdatePending_ = true;
    post(kSelectionChanged);
  };
  list_->initialize(&listControl_, 1);
  for (const listview::ColumnDescriptor& column : list_->columns()) {
    std::wstring title = wide(column.title);
    LVCOLUMNW record{};
    record.mask = LVCF_WIDTH | LVCF_TEXT;
    record.fmt = LVCFMT_LEFT;
    record.cx = column.defaultWidth;
    record.pszText = title.data();
    // Each column goes in at its descriptor's own index. pszText points into title, which lives
    // until the send returns.
    SendMessageW(control, LVM_INSERTCOLUMNW, column.index, reinterpret_cast<LPARAM>(&record));
  }
  list_->setProgressCallback([this](int, std::u16string_view text) {
    // The loop is not running while rows are collected, so the progress is painted at once;
    // but at most ten times a second: under Wine each status bar update costs milliseconds,
    // and a million rows would wait for twenty thousand of them.
    static DWORD lastShown = 0;
    const DWORD now = GetTickCount();
    if (now - lastShown < 100) return;
    lastShown = now;
    statusBar_.setText(wide(text));
    UpdateWindow(statusBar_.handle());
  });
  setupImageLists(control);

  popupMenu_ = ui::loadTranslatedMenu(IDR_CONTEXT_MENU);
  // This must come before exchangeSettings, which returns at once when the switch is present, so
  // neither settings nor placement are read.
  noSaveLoad_ = commandLine_.find(u"/nosaveload") >= 0;
  exchangeSettings(false);
  createQuickFilterBar();
  list_->focus();

  static std::wstring reportPath;  // worked out once per process
  static bool reportPathKnown = false;
  if (!reportPathKnown) {
    // The buffer holds MAX_PATH characters plus the terminator, matching the size given to
    // GetTempPathW.
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    reportPath = reportFilePath(wide(programFolder()), temporary);
    reportPathKnown = true;
  }
  reportPath_ = reportPath;

  list_->setSaveEncoding(static_cast<exporting::SaveEncoding>(settings_->saveFileEncoding));
  SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP,
               LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
  applyListStyles();
  // The common find dialog reports through this registered message; windowProc compares incoming
  // messages against it.
  findMessage_ = RegisterWindowMessageW(L"commdlg_FindReplace");
  updateMenuStates();
  statusBar_.showLink();
  // Posting defers the first load until onCreate has returned and the loop runs; the kReload case
  // then also updates the menus.
  post(kReload);
}

void MainWindow::exchangeSettings(bool save) {
  if (noSaveLoad_) return;
  // Loading reads the settings, the placement bytes and the list's layout, then moves the window.
  // Saving first captures the current placement when a window exists.
  const std::u16string& file = configurationFile_;
  const auto persistLayout = [this](config::SettingsStore& store) { list_->persistLayout(store); };
  if (save) {
    if (handle_ != nullptr) {
      WINDOWPLACEMENT placement{};
      placement.length = sizeof placement;
      GetWindowPlacement(handle_, &placement);
      placement.length = sizeof placement;
      // The assertion requires the structure to be at least 44 bytes before a fixed-size copy is
      // taken from it.
      static_assert(sizeof placement >= 44);
      std::memcpy(savedPlacement_.data(), &placement, savedPlacement_.size());
    }
    config::saveConfiguration(file, *settings_, savedPlacement_, persistLayout);
  } else {
    config::loadConfiguration(file, *settings_, savedPlacement_, persistLayout);
    restorePlacement();
  }
}

void MainWindow::restorePlacement() {
  if (handle_ == nullptr) return;
  WINDOWPLACEMENT placement{};
  std::memcpy(&placement, savedPlacement_.data(), savedPlacement_.size());
  // The virtual screen spans all monitors. When its width or height reads as zero, the primary
  // screen's size from 0,0 is used instead.
  ScreenArea screen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0};
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width == 0 || height == 0)
    screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  else
    screen.right = screen.left + width, screen.bottom = screen.top + height;
  const RECT& normal = placement.rcNormalPosition;
  if (!placementFits(normal, placement.showCmd, screen)) return;
  // Only the normal rectangle is applied here, without a z-order change; the maximised state comes
  // through initialShowCommand.
  SetWindowPos(handle_, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
               SWP_NOZORDER | SWP_NOOWNERZORDER);
}

// ---- Layout and painting -----------------------------------------------------------------------

void MainWindow::layoutChildren() {
  if (!created_) return;
  RECT client{};
  GetClientRect(handle_, &client);
  const int width = client.right, height = client.bottom;
  RECT box{};
  GetWindowRect(statusBar(), &box);
  // Each band is the control's window height plus one pixel.
  const int statusBand = box.bottom - box.top + 1;
  GetWindowRect(toolbar(), &box);
  const int toolbarBand = box.bottom - box.top + 1;
  // The filter band is zero whenever the quick filter is off, so the list moves up to the toolbar.
  const int filterBand = config::isOn(settings_->useQuickFilter) ? quickFilterBand() : 0;
  const HWND bar = quickFilterBarWindow();
  HDWP positions = BeginDeferWindowPos(4);
  positions = DeferWindowPos(positions, toolbar(), nullptr, 0, 0, width, toolbarBand, SWP_NOZORDER);
  // SWP_NOMOVE keeps the status bar where it is and only sets its size.
  positions = DeferWindowPos(positions, statusBar(), nullptr, 0, 0, width, statusBand, SWP_NOZORDER | SWP_NOMOVE);
  // The list takes what remains. With a 480-pixel client, a 29-pixel toolbar band, a 23-pixel
  // status band and no filter, it sits at y 29 with height 428.
  positions = DeferWindowPos(positions, listControl(), nullptr, 0, toolbarBand + filterBand, width,
                             height - filterBand - toolbarBand - statusBand, SWP_NOZORDER);
  // When present, the bar takes the band just below the toolbar.
  if (bar != nullptr)
    positions = DeferWindowPos(positions, bar, nullptr, 0, toolbarBand, width, filterBand, SWP_NOZORDER);
  EndDeferWindowPos(positions);
}

void MainWindow::updateStatusText() {
  if (handle_ == nullptr) return;
  std::u16string text = exporting::formatCount(translatedString(string_id::itemCount), list_->itemCount());
  const int selected = list_->selectedCount();
  if (selected > 0) text += exporting::formatCount(translatedString(string_id::selectedCount), selected);
  // The combined counts text is cut to 255 characters before it reaches the status bar.
  if (text.size() > 255) text.resize(255);
  statusBar_.setText(wide(text));
}

void MainWindow::applyListStyles() {
  const HWND control = listControl();
  const auto set = [control](DWORD bits, bool on) {
    SendMessageW(control, LVM_SETEXTENDEDLISTVIEWSTYLE, bits, on ? bits : 0);
  };
  set(LVS_EX_GRIDLINES, config::isOn(settings_->showGridLines));
  set(LVS_EX_INFOTIP, config::isOn(settings_->showInfoTip));
  set(LVS_EX_DOUBLEBUFFER, true);
}

void MainWindow::toggleRowColours() {
  // rowColourMode switches between 0 and 2000, and any nonzero value goes to 0. The list is
  // invalidated without erasing so the rows repaint in the new colours.
  settings_->rowColourMode = settings_->rowColourMode == 0 ? 2000 : 0;
  InvalidateRect(listControl(), nullptr, FALSE);
}

// ---- Reload and filter -------------------------------------------------------------------------

void MainWindow::reload() {
  // Redraw stays off for the whole reload. Rows are cleared before items, and updateView(true)
  // rebuilds the view after loading, where applyQuickFilter passes false.
  list_->setRedraw(false);
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  list_->clearRows();
  list_->clearItems();
  list_->loadRows();
  list_->updateView(true);
  updateStatusText();
  SetCursor(previous);
  list_->focus();
  list_->setRedraw(true);
}

void MainWindow::applyQuickFilter() {
  // Rows are marked only while the filter is on, but the view update runs either way, so switching
  // the filter off still refreshes the view.
  if (config::isOn(settings_->useQuickFilter)) filterRows();
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  list_->setRedraw(false);
  list_->updateView(false);
  updateStatusText();
  list_->setRedraw(true);
  SetCursor(previous);
}

void MainWindow::toggleQuickFilter() {
  config::toggle(settings_->useQuickFilter);
  applyQuickFilter();
  updateMenuStates();
  const bool on = config::isOn(settings_->useQuickFilter);
  // The filter is applied before the bar is shown and the layout redone, and the edit box gets
  // focus only when the filter is on.
  showQuickFilterBar(on);
  layoutChildren();
  if (on) focusQuickFilterEdit();
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT MainWindow::windowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // Posting kFocusList moves focus to the list after activation has finished.
      if (LOWORD(wParam) == WA_ACTIVE) post(kFocusList);
      break;
    case WM_SETCURSOR:
      // Returning 1 keeps the default handling from resetting the cursor over the link.
      if (statusBar_.setCursor(reinterpret_cast<HWND>(wParam))) return 1;
      break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item != nullptr) statusBar_.drawItem(*item);
      break;
    }
    case WM_CONTEXTMENU:
      // Only a context menu request on the list opens a menu; other windows are left to dispatch.
      if (reinterpret_cast<HWND>(wParam) == listControl() && listControl() != nullptr) showContextMenu();
      break;
    case kSelectionChanged:
      // Clearing the flag lets the next selection change post again.
      selectionUpdatePending_ = false;
      updateStatusText();
      updateMenuStates();
      break;
    case kReload:
      reload();
      updateMenuStates();
      break;
    case kFocusList:
      list_->focus();
      break;
    case kQuickFilterChanged:
      takeQuickFilterSettings();
      applyQuickFilter();
      break;
    default:
      // The zero test keeps an unregistered message value from matching.
      if (message == findMessage_ && findMessage_ != 0) onFindMessage(lParam);
      break;
  }
  // Every message, handled above or not, still reaches dispatch.
  return dispatch(message, wParam, lParam);
}

std::optional<LRESULT> MainWindow::onNotify(WPARAM, NMHDR* header) {
  if (header == nullptr) return std::nullopt;
  // The list is asked first, then the toolbar, then the status bar; the first answer ends the
  // search.
  ui::NotifyTarget* const controls[] = {&listControl_, &toolbar_, &statusBar_};
  for (ui::NotifyTarget* control : controls)
    if (const std::optional<LRESULT> answer = control->onNotify(*header)) return answer;
  return std::nullopt;
}

void MainWindow::onDestroy() {
  if (destroyed_) return;  // the system's end of session and the window's end save once
  destroyed_ = true;
  // The quick filter values are taken before saving so they are written with the rest.
  takeQuickFilterSettings();
  if (!reportPath_.empty()) DeleteFileW(reportPath_.c_str());
  exchangeSettings(true);
  list_->clearItems();
  list_->releaseRows();
  // This ends the message loop once the settings are saved and the rows released.
  PostQuitMessage(0);
}

}  // namespace korvane::window
