/*
 * Implements the shared dialog-test fixtures declared in the header. ReportControl wraps a
 * report-view, owner-data list view created inside a parent window and counts redraw and focus
 * requests before passing them on. ActionListHost builds the host window first, then the control,
 * then the platform with in-memory files and a fixed clock, and only then the action list, which
 * is attached to the control and given its columns. ModalDriver uses a thread timer to find the
 * dialog that a modal call shows and end it. The free helpers read dialog and list-view state
 * through window messages.
 */
#include "DialogsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/Text.h"
#include "testlib/DisplayCheck.h"

namespace korvane::dialogs::fixture {
namespace {

// Output file whose writes append to a string it borrows; every write succeeds and none can fail
// partway.
class MemoryFile : public platform::OutputFile {
 public:
  explicit MemoryFile(std::string& bytes) : bytes_(bytes) {}
  bool write(const void* data, std::size_t count) override {
    bytes_.append(static_cast<const char*>(data), count);
    return true;
  }

 private:
  // Refers to a value inside MemoryFileSystem::files; std::map keeps element references valid when
  // other paths are inserted, so the reference stays usable until that entry is erased.
  std::string& bytes_;
};

}  // namespace

// ---- ReportControl ---------------------------------------------------------------------------

ReportControl::ReportControl(HWND parent)
    : created_(CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0, 0, 760,
                               400, parent, nullptr, GetModuleHandleW(nullptr), nullptr)) {}

ReportControl::~ReportControl() {
  // IsWindow guards against a handle already destroyed along with its parent window.
  if (created_ != nullptr && IsWindow(created_)) DestroyWindow(created_);
}

void ReportControl::attachTo(listview::ReportListView& list) { attach(created_, 0, list); }

void ReportControl::insertColumns(const std::vector<listview::ColumnDescriptor>& columns) {
  for (const listview::ColumnDescriptor& descriptor : columns) {
    std::wstring title(descriptor.title.begin(), descriptor.title.end());
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = descriptor.defaultWidth;
    column.pszText = title.data();
    SendMessageW(handle(), LVM_INSERTCOLUMNW, descriptor.index, reinterpret_cast<LPARAM>(&column));
  }
}

std::vector<int> ReportControl::displayOrder() const {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(handle(), LVM_GETHEADER, 0, 0));
  // The header holds one item per column, so its item count sizes the order array to the column
  // count.
  std::vector<int> order(static_cast<std::size_t>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)));
  SendMessageW(handle(), LVM_GETCOLUMNORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
  return order;
}

int ReportControl::width(int column) const {
  return static_cast<int>(SendMessageW(handle(), LVM_GETCOLUMNWIDTH, column, 0));
}

void ReportControl::redrawItems(int first, int last) {
  // Counted before forwarding, so a test sees every request even if the base call does nothing.
  ++redraws;
  Win32ListControl::redrawItems(first, last);
}

void ReportControl::focus() {
  ++focusCalls;
  Win32ListControl::focus();
}

// ---- Files -----------------------------------------------------------------------------------

std::unique_ptr<platform::OutputFile> MemoryFileSystem::createForWriting(std::u16string_view path, std::uint32_t&) {
  // operator[] creates the entry on first use; clearing it makes a repeated write to the same path
  // replace the earlier content, as creating a file would.
  std::string& bytes = files[std::u16string(path)];
  bytes.clear();
  return std::make_unique<MemoryFile>(bytes);
}

// ---- ActionListHost --------------------------------------------------------------------------

ActionListHost::ActionListHost() {
  window_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 500, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // The control is a child of the host window, so the window must exist first.
  control_ = std::make_unique<ReportControl>(window_);
  platform::Platform p;
  p.files = files_;
  p.clock = std::make_shared<FixedClock>(kNow);
  // The platform is in place before the list is built, so the list sees the memory files and the
  // fixed clock.
  platform_ = std::make_unique<platform::ScopedPlatform>(std::move(p));
  list_ = std::make_unique<actions::ActionListView>(settings_, control_.get());
  control_->attachTo(*list_);
  control_->insertColumns(list_->columns());
}

ActionListHost::~ActionListHost() {
  // Teardown runs in reverse: the list goes before the control it uses, and the control before its
  // parent window.
  list_.reset();
  control_.reset();
  if (window_ != nullptr) DestroyWindow(window_);
}

void ActionListHost::addRow(actions::ActionType type, std::u16string path, FileTime time, std::u16string moreInfo) {
  actions::ActionItem item;
  item.type = type;
  item.setPath(path);
  item.setMoreInfo(moreInfo);
  item.time = time;
  list_->addItem(item);
  // Each added row is pushed to the view at once, so the control's item count follows the list.
  list_->updateView();
}

std::string ActionListHost::exportTabDelimited() {
  list_->setSaveEncoding(exporting::SaveEncoding::Utf8);
  const auto result = list_->exportToFile(u"C:\\export.txt", exporting::ExportFormat::TabDelimited, true, false);
  EXPECT_TRUE(result.succeeded());
  // Reads back the bytes the export wrote under the same path; operator[] yields an empty string
  // if nothing was written.
  return files_->files[u"C:\\export.txt"];
}

// ---- ModalDriver -----------------------------------------------------------------------------

namespace {
// Only one driver can be live at a time: each new driver replaces this pointer and its destructor
// clears it.
ModalDriver* gDriver = nullptr;

// EnumThreadWindows callback: returns FALSE to stop at the first visible window of the standard
// dialog class and stores its handle through `found`.
BOOL CALLBACK findDialog(HWND window, LPARAM found) {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (IsWindowVisible(window) && std::wstring(className) == L"#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}
}  // namespace

ModalDriver::ModalDriver(std::function<int(HWND)> action) : action_(std::move(action)) {
  gDriver = this;
  // A timer with no window is a thread timer; its WM_TIMER is dispatched by whichever message loop
  // runs, including the modal dialog's own loop.
  timer_ = SetTimer(nullptr, 0, 30, &ModalDriver::onTimer);
}

ModalDriver::~ModalDriver() {
  if (timer_ != 0) KillTimer(nullptr, timer_);
  gDriver = nullptr;
}

void CALLBACK ModalDriver::onTimer(HWND, UINT, UINT_PTR, DWORD) {
  ModalDriver* driver = gDriver;
  // `ran_` keeps the action to a single run even if a timer message is already queued.
  if (driver == nullptr || driver->ran_) return;
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &findDialog, reinterpret_cast<LPARAM>(&dialog));
  // Before the dialog appears the timer keeps firing every 30 ms and simply retries.
  if (dialog == nullptr) return;
  KillTimer(nullptr, driver->timer_);
  driver->timer_ = 0;
  driver->ran_ = true;
  const int end = driver->action_(dialog);
  // Posting rather than sending lets the dialog's own loop handle the command after this callback
  // returns, ending the dialog with the id the action chose.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(end, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, end)));
}

// ---- Reading dialogs -------------------------------------------------------------------------

std::wstring textOf(HWND window) {
  // Text longer than 1023 characters is cut off; the buffer stays null-terminated.
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

std::wstring itemText(HWND dialog, int id) { return textOf(GetDlgItem(dialog, id)); }

void click(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

RECT rectInParent(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // Maps both corners of the screen rectangle into the parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<HWND> visibleChildren(HWND parent, const wchar_t* className) {
  std::vector<HWND> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[32] = {};
    GetClassNameW(child, name, 32);
    if ((GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) && lstrcmpiW(name, className) == 0) found.push_back(child);
  }
  // Child order is z-order, not position; sorting by top gives top-to-bottom rows, and stable_sort
  // keeps the z-order for controls on the same row.
  std::stable_sort(found.begin(), found.end(), [](HWND a, HWND b) { return rectInParent(a).top < rectInParent(b).top; });
  return found;
}

std::vector<std::wstring> listItems(HWND list) {
  std::vector<std::wstring> items;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    items.push_back(text);
  }
  return items;
}

std::vector<bool> listChecks(HWND list) {
  std::vector<bool> checks;
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    checks.push_back((SendMessageW(list, LVM_GETITEMSTATE, i, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) ==
                     INDEXTOSTATEIMAGEMASK(2));
  return checks;
}

void selectItem(HWND list, int item) {
  LVITEMW state{};
  // Both selection and focus are set, so the item also becomes the current one.
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
}

}  // namespace korvane::dialogs::fixture
