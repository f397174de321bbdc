/*
 * Builds the Properties dialog's fields at WM_INITDIALOG. For each column of the list it copies
 * the hidden prototype label and text box, with their styles, position and font, and fills them
 * with the column title and the row's cell text. The pairs are stacked downward, then the dialog
 * is resized and OK is moved below them. The value boxes are coloured through WM_CTLCOLORSTATIC.
 */
#include "dialogs/PropertiesDialog.h"

#include <algorithm>
#include <string>

#include "base/Text.h"
#include "resource.h"

namespace korvane::dialogs {
namespace {

constexpr int kTitleCapacity = 255;  // a label's text, the colon included
constexpr COLORREF kValueTextColor = 0xC00000;
constexpr COLORREF kValueBackground = 0xFFFFFF;

std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The control's screen rectangle mapped into the dialog's client coordinates, with the two corners
// mapped as two points.
RECT clientRectOf(HWND dialog, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int widthOf(const RECT& rect) { return rect.right - rect.left; }
int heightOf(const RECT& rect) { return rect.bottom - rect.top; }

}  // namespace

PropertiesDialog::PropertiesDialog(const listview::ReportListView& list, const listview::ReportRow& row, int lines,
                                   int gap)
    : DataDialog(IDD_PROPERTIES), list_(list), row_(row), lines_(lines), gap_(gap) {}

INT_PTR PropertiesDialog::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    buildFields();
  } else if (message == WM_CTLCOLORSTATIC) {
    // Read-only text boxes ask with this message: dark blue on white.
    wchar_t className[16] = {};
    GetClassNameW(reinterpret_cast<HWND>(lParam), className, 16);
    // Only text boxes get these colours. The class name is compared without case, and the stock
    // brush needs no deleting.
    if (equalsNoCase(std::u16string_view(reinterpret_cast<const char16_t*>(className)), u"edit")) {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, kValueBackground);
      SetTextColor(dc, kValueTextColor);
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
  }
  return dispatchDialog(message, wParam, lParam);  // WM_INITDIALOG: centring
}

void PropertiesDialog::buildFields() {
  const HWND labelPrototype = GetDlgItem(handle_, IDC_PROPERTIES_LABEL);
  const HWND valuePrototype = GetDlgItem(handle_, IDC_PROPERTIES_VALUE);
  // Without both prototypes nothing is built and the dialog keeps its template size.
  if (labelPrototype == nullptr || valuePrototype == nullptr) return;
  const auto labelStyle = static_cast<DWORD>(GetWindowLongW(labelPrototype, GWL_STYLE));
  const auto labelExStyle = static_cast<DWORD>(GetWindowLongW(labelPrototype, GWL_EXSTYLE));
  const auto valueStyle = static_cast<DWORD>(GetWindowLongW(valuePrototype, GWL_STYLE));
  const auto valueExStyle = static_cast<DWORD>(GetWindowLongW(valuePrototype, GWL_EXSTYLE));
  const RECT label = clientRectOf(handle_, labelPrototype);
  const RECT value = clientRectOf(handle_, valuePrototype);
  const HFONT font = reinterpret_cast<HFONT>(SendMessageW(handle_, WM_GETFONT, 0, 0));
  const int count = list_.columnCount();
  const auto& columns = list_.columns();

  // The labels are as wide as the widest title (in the font they are drawn with); the text
  // boxes give up that much width on their left, but keep at least a third of their own.
  int labelWidth = widthOf(label);
  int valueLeft = value.left;
  int valueWidth = widthOf(value);
  if (const HDC dc = GetDC(handle_)) {
    // Measures in the dialog's font so the widths match how the labels are drawn, and restores the
    // previous font before releasing the DC.
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    int needed = 0;
    for (int i = 0; i < count; ++i) {
      const std::wstring title = wide(columns[static_cast<std::size_t>(i)].title);
      SIZE extent{};
      if (GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent))
        needed = std::max(needed, static_cast<int>(extent.cx) + kLabelPadding);
    }
    if (count == 0) needed = 0;
    if (previous != nullptr) SelectObject(dc, previous);
    ReleaseDC(handle_, dc);
    // The label widens by its shortfall, taking at most two thirds of the box's width. Label 80,
    // needed 130 and box 300 give growth 50: label 130, box 250 starting 50 pixels further right.
    // A smaller need gives negative growth, and the box widens instead.
    const int growth = std::min(needed - widthOf(label), widthOf(value) - widthOf(value) / 3);
    labelWidth = widthOf(label) + growth;
    valueLeft = value.left + growth;
    valueWidth = widthOf(value) - growth;
  }

  int y = 0;
  std::u16string scratch;
  for (int i = 0; i < count; ++i) {
    beforeRow(i);
    const HWND pairLabel = createChild(labelExStyle, L"STATIC", labelStyle | WS_VISIBLE, label.left, label.top + y,
                                       labelWidth, heightOf(label));
    std::wstring title = wide(columns[static_cast<std::size_t>(i)].title) + L":";
    // The cut counts the colon, so a long title loses its colon.
    if (title.size() > kTitleCapacity) title.resize(kTitleCapacity);
    SetWindowTextW(pairLabel, title.c_str());

    const HWND pairValue = createChild(valueExStyle, L"EDIT", valueStyle | WS_VISIBLE, valueLeft, value.top + y,
                                       valueWidth, lines_ * heightOf(value));
    scratch.clear();
    SetWindowTextW(pairValue, wide(list_.getText(row_, i, scratch)).c_str());
    for (const HWND child : {pairLabel, pairValue})
      if (font != nullptr) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Each pair sits one step lower: with a box height of 20, one line and a gap of 4, the pairs
    // start 0, 24 and 48 pixels below the prototypes.
    y += lines_ * heightOf(value) + gap_;
  }

  // The height follows the pairs; the width stays.
  const HWND ok = GetDlgItem(handle_, IDOK);
  const RECT okRect = clientRectOf(handle_, ok);
  RECT window{}, client{};
  GetWindowRect(handle_, &window);
  GetClientRect(handle_, &client);
  // Room for the pairs, OK and a margin of 21, with OK then set 5 pixels above the bottom. With y
  // 96 and OK 25 high, the client is 142 high and OK's top is 112.
  const int clientHeight = y + heightOf(okRect) + 21;
  // The frame is the difference between the window and client heights, so the client ends up
  // exactly clientHeight high.
  const int frameHeight = heightOf(window) - heightOf(client);
  SetWindowPos(handle_, nullptr, 0, 0, widthOf(window), clientHeight + frameHeight, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowPos(ok, nullptr, okRect.left, clientHeight - heightOf(okRect) - 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void runProperties(HWND owner, listview::ReportListView& list, const listview::ReportRow& row) {
  // The dialog lives on this stack while runModal blocks, so the references it holds to the list
  // and row stay valid.
  PropertiesDialog dialog(list, row);
  dialog.runModal(owner);
}

}  // namespace korvane::dialogs
