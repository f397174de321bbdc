#pragma once
// The program's one top-level window: menu bar, toolbar, the quick filter bar, the action list
// (an owner-data list view driven by the list engine) and a two-part status bar whose second
// part is a link. It owns the settings and the list, hands each notification to the controls
// (which answer their own), keeps the status text and the menu states current, and runs reloads
// and filtering.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "actions/ActionListView.h"
#include "base/Containers.h"
#include "config/Configuration.h"
#include "config/Settings.h"
#include "ui/Window.h"
#include "window/Controls.h"
#include "window/Win32ListControl.h"

namespace korvane::dialogs {
class QuickFilterBar;
class FindDialog;
}  // namespace korvane::dialogs

namespace korvane::window {

// The main window's own messages.
inline constexpr UINT kSelectionChanged = WM_USER + 2;
inline constexpr UINT kReload = WM_USER + 21;
inline constexpr UINT kFocusList = WM_USER + 40;
inline constexpr UINT kQuickFilterChanged = WM_USER + 105;
// A command in no menu: test builds answer it with a hard fault, for the crash report's tests.
inline constexpr int kProvokeFaultCommand = 40999;

// The label and the address of the status link (kept scrambled in the program).
std::wstring statusLinkLabel();
std::wstring statusLinkAddress();

// Where the HTML reports go: "report.html" in `programFolder`, or in `temporaryFolder` when
// the program's folder is read-only or unreadable; empty when the path would not fit 259
// characters.
std::wstring reportFilePath(const std::wstring& programFolder, const std::wstring& temporaryFolder);

// What Open Folder In Explorer opens for a row's path: the path itself when it is an existing
// folder, else the text before its last backslash (empty without one), whether or not the
// file exists.
std::wstring folderToOpen(const std::wstring& path);

// Whether a saved normal position is put back: big enough and on the screen.
struct ScreenArea {
  int left, top, right, bottom;
};
bool placementFits(const RECT& normal, UINT showCommand, const ScreenArea& screen);

class MainWindow : public ui::Window {
 public:
  // `configurationFile`: where the settings are read at start and written at the end.
  MainWindow(const CommandLine& line, std::u16string configurationFile);
  ~MainWindow() override;

  // Registers the class and creates the window (640 x 480 at the system's default place).
  HWND create();
  // The show command the entry point starts with: maximised when saved so.
  int initialShowCommand() const;

  LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void onCreate() override;
  void onSize() override { layoutChildren(); }
  std::optional<LRESULT> onNotify(WPARAM wParam, NMHDR* header) override;
  void onDestroy() override;
  void onCommand(int code, WPARAM wParam, LPARAM lParam) override;

  void reload();
  void applyQuickFilter();
  void toggleQuickFilter();
  void updateStatusText();
  void applyListStyles();
  void layoutChildren();
  // The enable, check and radio marks of the commands; on `popup` (the context menu) when given.
  void updateMenuStates(HMENU popup = nullptr);
  // The hidden key sequence's switch between gradient rows and normal rows.
  void toggleRowColours();

  config::Settings& settings() { return *settings_; }
  actions::ActionListView& list() { return *list_; }
  HWND listControl() const { return listControl_.handle(); }
  HWND statusBar() const { return statusBar_.handle(); }
  HWND toolbar() const { return toolbar_.handle(); }
  HMENU popupMenu() const { return popupMenu_; }
  const std::wstring& reportPath() const { return reportPath_; }
  // The modeless windows the message loop offers keyboard messages to (null when closed).
  HWND findDialogWindow() const;
  HWND quickFilterBarWindow() const;
  // The configuration file the window was handed.
  const std::u16string& configurationFile() const { return configurationFile_; }

 private:
  void exchangeSettings(bool save);
  void restorePlacement();
  void showContextMenu();
  void openFolderInExplorer();
  void showProperties();

  // What the window hands to its dialogs and row commands (MainWindowDialogs.cpp).
  void createQuickFilterBar();
  void destroyQuickFilterBar();
  void showQuickFilterBar(bool show);
  // The quick filter bar's height in the layout when it is shown.
  int quickFilterBand() const;
  // The bar's current values into `Settings` (at exit and when it reports a change).
  void takeQuickFilterSettings();
  void focusQuickFilterEdit();
  // Marks the rows the quick filter hides.
  void filterRows();
  void openFindDialog();
  void onFindMessage(LPARAM record);
  // The commands that open a dialog or act on rows; false for any other command.
  bool runDialogCommand(int command);

  const CommandLine& commandLine_;
  const std::u16string configurationFile_;
  HMENU menuBar_ = nullptr;
  HMENU popupMenu_ = nullptr;
  bool noSaveLoad_ = false;
  bool selectionUpdatePending_ = false;
  bool destroyed_ = false;
  std::wstring reportPath_;
  UINT findMessage_ = 0;
  GrowableString copyBuffer_;
  config::WindowPlacementBytes savedPlacement_{};
  std::unique_ptr<config::Settings> settings_;
  StatusBar statusBar_;
  Toolbar toolbar_;
  Win32ListControl listControl_;
  ShellIconLookup icons_;
  std::unique_ptr<actions::ActionListView> list_;
  config::QuickFilterSettings quickFilterWorkingCopy_;  // the bar's values
  std::unique_ptr<dialogs::QuickFilterBar> quickFilterBar_;
  std::unique_ptr<dialogs::FindDialog> findDialog_;
};

}  // namespace korvane::window
