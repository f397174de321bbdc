#pragma once
// What the dialog tests share: the action list over a real list view control in a host window,
// files written into memory, a fixed clock, and a driver for dialogs that run modally.

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actions/ActionListView.h"
#include "config/Settings.h"
#include "platform/Platform.h"
#include "window/Win32ListControl.h"

namespace korvane::dialogs::fixture {

// The program's own list control over a real SysListView32 (report view, owner data) in a
// host window, counting the redraws and focus calls the dialogs ask of it.
class ReportControl : public window::Win32ListControl {
 public:
  explicit ReportControl(HWND parent);
  ~ReportControl() override;
  // The control answers the list's notifications once the list exists.
  void attachTo(listview::ReportListView& list);
  // One column per descriptor, with its title and default width.
  void insertColumns(const std::vector<listview::ColumnDescriptor>& columns);
  // Column indexes in display order (LVM_GETCOLUMNORDERARRAY).
  std::vector<int> displayOrder() const;
  int width(int column) const;

  void redrawItems(int first, int last) override;
  void focus() override;
  void setHeaderImage(int, int) override {}

  int redraws = 0;
  int focusCalls = 0;

 private:
  HWND created_ = nullptr;
};

// Files written through the platform, kept in memory by path.
class MemoryFileSystem : public platform::FileSystem {
 public:
  std::unique_ptr<platform::FileSearch> findFirst(std::u16string_view, platform::FindRecord&) override { return nullptr; }
  bool attributes(std::u16string_view, std::uint32_t&) override { return false; }
  std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view) override { return nullptr; }
  std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) override;
  std::unique_ptr<platform::OutputFile> standardOutput() override { return nullptr; }
  bool deleteFile(std::u16string_view) override { return false; }

  std::map<std::u16string, std::string> files;
};

class FixedClock : public platform::Clock {
 public:
  explicit FixedClock(FileTime now) : now_(now) {}
  FileTime now() override { return now_; }

 private:
  FileTime now_;
};

inline constexpr FileTime kNow = 0x01D8000000000000ULL;  // November 2021
inline constexpr FileTime kHour = 36000000000ULL;

// The program's list in a host window: a real list view with the six columns, the platform's
// files in memory and its clock at kNow.
class ActionListHost {
 public:
  ActionListHost();
  ~ActionListHost();

  HWND window() const { return window_; }
  ReportControl& control() { return *control_; }
  actions::ActionListView& list() { return *list_; }
  config::Settings& settings() { return settings_; }
  MemoryFileSystem& files() { return *files_; }

  // Adds a row of `type` for `path` at `time` and shows every row in the control.
  void addRow(actions::ActionType type, std::u16string path, FileTime time, std::u16string moreInfo = {});
  // The tab-delimited export of every item, as UTF-8 text.
  std::string exportTabDelimited();

 private:
  HWND window_ = nullptr;
  std::unique_ptr<ReportControl> control_;
  config::Settings settings_;
  std::shared_ptr<MemoryFileSystem> files_ = std::make_shared<MemoryFileSystem>();
  std::unique_ptr<platform::ScopedPlatform> platform_;
  std::unique_ptr<actions::ActionListView> list_;
};

// Acts on the next dialog this thread shows modally: once the dialog is up (a thread timer
// fires inside its modal loop), `action` runs on it, and the dialog is then ended with the
// command that `action` answers (IDOK, IDCANCEL). The driver never leaves a dialog open.
class ModalDriver {
 public:
  explicit ModalDriver(std::function<int(HWND dialog)> action);
  ~ModalDriver();
  bool ran() const { return ran_; }

 private:
  static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
  std::function<int(HWND)> action_;
  UINT_PTR timer_ = 0;
  bool ran_ = false;
};

// Text of a window or of a dialog's control.
std::wstring textOf(HWND window);
std::wstring itemText(HWND dialog, int id);
// A click on a dialog's button, as the button reports it.
void click(HWND dialog, int id);
// Rectangle of a window in its parent's client coordinates.
RECT rectInParent(HWND window);
// Children of `parent` with the visible style of window class `className`, top to bottom.
std::vector<HWND> visibleChildren(HWND parent, const wchar_t* className);

// Texts of the items of a column-settings list, top to bottom, and their check boxes.
std::vector<std::wstring> listItems(HWND list);
std::vector<bool> listChecks(HWND list);
// Selects one item of a list view (the list reports the change to its dialog).
void selectItem(HWND list, int item);

}  // namespace korvane::dialogs::fixture
