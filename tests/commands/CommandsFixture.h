#pragma once
// What the row command tests share: the action list over a fake list view control with known
// rows, real files through the Windows platform, an owner window, the clipboard's text, and a
// helper thread that answers a modal box (the error box, the save dialog) while the command
// under test waits in it.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "actions/ActionListView.h"
#include "config/Settings.h"
#include "listview/ListControl.h"
#include "platform/Platform.h"

namespace korvane::commands::testing {

// A list view control holding only what the engine asks: the item count, the selection and
// the columns in their default order.
class FakeListControl : public listview::ListControl {
 public:
  int itemCount() const override { return items; }
  void setItemCount(int count) override { items = count; }
  int selectedCount() const override;
  bool isItemSelected(int item) const override { return selected.count(item) != 0; }
  void setItemState(int item, std::uint32_t state, std::uint32_t mask) override;
  void ensureVisible(int) override {}
  void redrawItems(int, int) override {}
  void setRedraw(bool) override {}
  void focus() override { ++focusCalls; }
  bool readColumn(int column, int& width, int& position) const override;
  void writeColumn(int, int, int, bool) override {}
  void autoSizeColumn(int) override {}
  void setHeaderImage(int, int) override {}

  int items = 0;
  std::map<int, bool> selected;
  int focusCalls = 0;
};

// One row of the list: its type, full path and time.
struct RowSpec {
  actions::ActionType type;
  std::u16string path;
  FileTime time;
};

class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the rows (shown newest first) and clears the selection.
  void setRows(const std::vector<RowSpec>& rows);
  // Selects exactly these items (positions in the view).
  void select(const std::vector<int>& items);
  // The item whose full path is `path`.
  int itemOfPath(std::u16string_view path);
  // The tab-delimited line of an item, as Copy Selected Items writes it.
  std::u16string tabLine(int item);

  std::wstring tempPath(const std::wstring& name) const { return folder_ + L"\\" + name; }

  config::Settings settings;
  FakeListControl control;
  std::unique_ptr<actions::ActionListView> list;
  HWND owner = nullptr;

 private:
  std::unique_ptr<platform::ScopedPlatform> platform_;
  std::wstring folder_;
};

// The clipboard's CF_UNICODETEXT, or nothing when it holds none.
std::optional<std::u16string> clipboardText();
// Puts `text` on the clipboard (to see that a command leaves it alone).
void putOnClipboard(const std::u16string& text);

// A file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::wstring& path);
std::string utf16le(std::u16string_view text);
std::u16string fromUtf16le(std::string_view bytes);

// The files in `folder` whose names match `pattern`.
std::vector<std::wstring> filesMatching(const std::wstring& folder, const std::wstring& pattern);

// A helper thread that watches for a visible window of this process with `caption` and runs
// `action` on the first one. It stops watching at join (or destruction), or after 20 s: a box
// that the command under test shows has been answered by the time the command returns, so
// join right after the command. `found` says whether one appeared.
class ModalResponder {
 public:
  ModalResponder(std::wstring caption, std::function<void(HWND dialog)> action);
  ~ModalResponder();
  ModalResponder(const ModalResponder&) = delete;
  ModalResponder& operator=(const ModalResponder&) = delete;
  void join();
  bool found() const { return found_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> found_{false};
  std::thread thread_;
};

// The message text of a message box (its static control 0xFFFF).
std::wstring messageBoxText(HWND box);
// Ends a message box or dialog as its OK button would.
void pressButton(HWND dialog, int id);

}  // namespace korvane::commands::testing
