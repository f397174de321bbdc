/*
 * Supports the row command tests with a fake list control, a fixture and Win32 helpers.
 * FakeListControl keeps an item count and a map of selected items; it is handed to the list built
 * in SetUp, and setRows and select drive it. SetUp also makes an owner window, installs the Win32
 * platform and creates a per-process temporary folder, which TearDown empties and removes.
 * ModalResponder polls this process's visible windows for a caption on its own thread, so a test
 * can answer a modal box while the command under test blocks in it.
 */
#include "commands/CommandsFixture.h"

#include <chrono>

#include "platform/win32/Win32Platform.h"
#include "testlib/DisplayCheck.h"

namespace korvane::commands::testing {

// ---- FakeListControl -------------------------------------------------------------------------

int FakeListControl::selectedCount() const { return static_cast<int>(selected.size()); }

// Only the selected bit is acted on; a negative item stands for every item, so item -1 with items
// = 4 touches items 0 through 3.
void FakeListControl::setItemState(int item, std::uint32_t state, std::uint32_t mask) {
  if (!(mask & listview::item_state::selected)) return;
  const bool on = (state & listview::item_state::selected) != 0;
  const int first = item < 0 ? 0 : item, last = item < 0 ? items - 1 : item;
  for (int i = first; i <= last; ++i) {
    // Clearing erases the key rather than storing false, so selectedCount, which counts keys,
    // counts only selected items.
    if (on)
      selected[i] = true;
    else
      selected.erase(i);
  }
}

// Six columns, each 100 wide with its own index as position, which is the default order.
bool FakeListControl::readColumn(int column, int& width, int& position) const {
  if (column < 0 || column >= 6) return false;
  width = 100;
  position = column;
  return true;
}

// ---- CommandsTest ----------------------------------------------------------------------------

void CommandsTest::SetUp() {
  owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (owner == nullptr) GTEST_SKIP() << "no window can be created (no display): run under xvfb-run";
  platform_ = std::make_unique<platform::ScopedPlatform>(platform::win32::makeWin32Platform());
  settings.showTimeInGMT = 1;
  list = std::make_unique<actions::ActionListView>(settings, &control);

  wchar_t temp[MAX_PATH + 1] = {};
  // GetTempPathW's result ends in a backslash, so the name is appended directly; if the folder
  // already exists, it is reused.
  GetTempPathW(MAX_PATH + 1, temp);
  folder_ = std::wstring(temp) + L"korvane-commands-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder_.c_str(), nullptr);
}

void CommandsTest::TearDown() {
  list.reset();
  platform_.reset();
  if (owner != nullptr) DestroyWindow(owner);
  // filesMatching skips subfolders, and RemoveDirectoryW fails on a folder that is not empty, so a
  // subfolder left by a test keeps the folder.
  for (const std::wstring& name : filesMatching(folder_, L"*")) DeleteFileW((folder_ + L"\\" + name).c_str());
  RemoveDirectoryW(folder_.c_str());
}

void CommandsTest::setRows(const std::vector<RowSpec>& rows) {
  list->clearRows();
  for (const RowSpec& spec : rows) {
    actions::ActionItem item;
    item.type = spec.type;
    item.setPath(spec.path);
    item.time = spec.time;
    list->addItem(item);
  }
  control.selected.clear();
  list->updateView();
}

void CommandsTest::select(const std::vector<int>& items) {
  control.selected.clear();
  for (int item : items) control.selected[item] = true;
}

// Column 3 holds the full path; the result is -1 when no item in the view matches.
int CommandsTest::itemOfPath(std::u16string_view path) {
  for (int item = 0; item < list->itemCount(); ++item)
    if (list->itemText(item, 3) == path) return item;
  return -1;
}

std::u16string CommandsTest::tabLine(int item) {
  std::u16string line;
  // Every field, the sixth too, is followed by a tab, then CRLF, matching the title line's
  // trailing tab and line end.
  for (int column = 0; column < 6; ++column) {
    line += list->itemText(item, column);
    line += u'\t';
  }
  return line + u"\r\n";
}

// ---- Clipboard and files ---------------------------------------------------------------------

std::optional<std::u16string> clipboardText() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::u16string> text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = std::u16string(chars);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void putOnClipboard(const std::u16string& text) {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* target = static_cast<char16_t*>(GlobalLock(memory));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, target);
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

std::optional<std::string> readFileBytes(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
  CloseHandle(file);
  return bytes;
}

std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::u16string fromUtf16le(std::string_view bytes) {
  std::u16string text;
  // An odd trailing byte is dropped: 5 bytes give 2 characters.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return text;
}

std::vector<std::wstring> filesMatching(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data{};
  const HANDLE search = FindFirstFileW((folder + L"\\" + pattern).c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Bare names, not paths; folders are skipped, and a failed search (no match, no folder) gives
    // an empty list.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
  } while (FindNextFileW(search, &data));
  FindClose(search);
  return names;
}

// ---- ModalResponder --------------------------------------------------------------------------

namespace {

struct Search {
  const std::wstring* caption;
  HWND found;
};

BOOL CALLBACK matchCaption(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Returning TRUE lets EnumWindows go on; FALSE stops it at the first visible window of this
  // process whose caption matches.
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  wchar_t caption[256] = {};
  GetWindowTextW(window, caption, 256);
  if (*search->caption != caption) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

ModalResponder::ModalResponder(std::wstring caption, std::function<void(HWND dialog)> action)
    : thread_([this, caption = std::move(caption), action = std::move(action)] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
          Search search{&caption, nullptr};
          EnumWindows(&matchCaption, reinterpret_cast<LPARAM>(&search));
          if (search.found != nullptr) {
            // Only the first match is acted on, and the thread ends once its action returns.
            found_ = true;
            action(search.found);
            return;
          }
          Sleep(20);
        }
      }) {}

ModalResponder::~ModalResponder() { join(); }

void ModalResponder::join() {
  // stop_ only ends the polling loop; an action that is already running is waited for by join.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::wstring messageBoxText(HWND box) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

// The click is posted rather than sent, so the calling thread does not wait for the dialog's
// thread to handle it.
void pressButton(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

}  // namespace korvane::commands::testing
