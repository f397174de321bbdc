/*
 * Builds the main window's toolbar, its status bar with a link part, the list control's image
 * lists, and a cache of the shell's small icon indices. The toolbar images come from one bitmap
 * strip that is loaded twice: once shared, with its key colour turned to the button face, for the
 * normal images; and once private, also greyed, for the disabled image list. Toolbar tooltips and
 * clicks on the status bar link are answered through onNotify, and the link part is owner-drawn
 * with the object's bold font. ShellIconLookup asks the shell once per lowercased extension, and
 * once for folders.
 */
#include "window/Controls.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "resource.h"

namespace korvane::window {
namespace {

constexpr int kImageSize = 16;

// Every pixel of the bitmap's top-left colour becomes the button face; with `grey`, every
// other pixel becomes its disabled grey.
void prepareBitmap(HBITMAP bitmap, bool grey) {
  BITMAP info{};
  // The function gives up on a failed query or an empty bitmap; a negative height marks a top-down
  // bitmap, so its absolute value is used.
  if (GetObjectW(bitmap, sizeof info, &info) == 0 || info.bmWidth <= 0 || info.bmHeight == 0) return;
  const int width = info.bmWidth, height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down: pixel 0 is the top-left one
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  // One RGBQUAD per pixel, to match the 32-bit format requested.
  std::vector<RGBQUAD> pixels(static_cast<std::size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  if (GetDIBits(screen, bitmap, 0, height, pixels.data(), &format, DIB_RGB_COLORS) == 0) {
    ReleaseDC(nullptr, screen);
    return;
  }
  // The top-left pixel defines the key colour; every pixel of exactly that colour becomes the
  // button face.
  const RGBQUAD key = pixels[0];
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (RGBQUAD& pixel : pixels) {
    if (pixel.rgbRed == key.rgbRed && pixel.rgbGreen == key.rgbGreen && pixel.rgbBlue == key.rgbBlue) {
      pixel.rgbRed = GetRValue(face);
      pixel.rgbGreen = GetGValue(face);
      pixel.rgbBlue = GetBValue(face);
    } else if (grey) {
      const BYTE value = static_cast<BYTE>(disabledGrey(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue));
      // Each pixel that is not the key colour gets the same value in all three channels.
      pixel.rgbRed = pixel.rgbGreen = pixel.rgbBlue = value;
    }
  }
  // Writes the changed pixels back into the bitmap itself.
  SetDIBits(screen, bitmap, 0, height, pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
}

HBITMAP loadToolbarBitmap(bool shared) {
  UINT flags = LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS | LR_DEFAULTSIZE | LR_CREATEDIBSECTION;
  // A shared image belongs to the system and is not deleted here, unlike the private grey copy.
  if (shared) flags |= LR_SHARED;
  return static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0, flags));
}

}  // namespace

void Toolbar::create(HWND parent, HMENU menuBar) {
  menuBar_ = menuBar;
  HBITMAP strip = loadToolbarBitmap(true);
  if (strip != nullptr) prepareBitmap(strip, false);
  // The first field indexes the strip; IDM_FIND uses image 0, and the array order is the order of
  // the buttons on the toolbar.
  const TBBUTTON buttons[] = {
      {0, 0, TBSTATE_ENABLED, BTNS_SEP, {}, 0, 0},
      {1, IDM_SAVE_SELECTED, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
      {5, IDM_REFRESH, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
      {2, IDM_COPY_SELECTED, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
      {3, IDM_PROPERTIES, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
      {0, IDM_FIND, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
      {4, IDM_EXIT, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
  };
  // The strip holds 6 images; with a null instance, CreateToolbarEx takes the bitmap handle passed
  // in its place.
  const HWND toolbar = CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_TOOLTIPS | TBSTYLE_FLAT,
                                       kToolbarId, 6, nullptr, reinterpret_cast<UINT_PTR>(strip), buttons,
                                       static_cast<int>(std::size(buttons)), kImageSize, kImageSize, kImageSize,
                                       kImageSize, sizeof(TBBUTTON));
  // handle_ is stored even when it is null; setEnabled and onNotify check it.
  handle_ = toolbar;
  if (toolbar == nullptr) return;
  // A separate private copy is greyed so that the shared strip used for the normal images is not
  // changed.
  if (HBITMAP greyStrip = loadToolbarBitmap(false)) {
    prepareBitmap(greyStrip, true);
    HIMAGELIST disabled = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24, 0, 1);
    // ImageList_Add splits the strip into 16-pixel images and keeps its own copy, which is why the
    // bitmap can be deleted right after.
    ImageList_Add(disabled, greyStrip, nullptr);
    DeleteObject(greyStrip);
    SendMessageW(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled));
  }
}

void Toolbar::setEnabled(UINT command, bool enabled) const {
  ui::Window::setToolbarButtonEnabled(handle_, command, enabled);
}

std::optional<LRESULT> Toolbar::onNotify(NMHDR& header) {
  // The tooltips' idFrom is the button's command: its text is the menu bar's.
  if (header.code == TTN_GETDISPINFOW && handle_ != nullptr &&
      header.hwndFrom == reinterpret_cast<HWND>(SendMessageW(handle_, TB_GETTOOLTIPS, 0, 0))) {
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    // At most 80 characters, terminator included, fit into szText; the text comes from the menu
    // bar item that has the button's command.
    GetMenuStringW(menuBar_, static_cast<UINT>(info.hdr.idFrom), info.szText, 80, MF_BYCOMMAND);
    info.hinst = nullptr;
  }
  // Always answers nothing, so the message also goes on to the default handling.
  return std::nullopt;
}

StatusBar::StatusBar(std::wstring label, std::wstring address)
    : label_(std::move(label)),
      address_(std::move(address)),
      font_(CreateFontW(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial")) {}

StatusBar::~StatusBar() {
  if (font_ != nullptr) DeleteObject(font_);
}

void StatusBar::create(HWND parent) {
  handle_ = CreateStatusWindowW(WS_CHILD | WS_VISIBLE, L"", parent, kStatusBarId);
  int edge = -1;
  // An edge of -1 makes the single part reach the right edge.
  SendMessageW(handle_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&edge));
}

void StatusBar::showLink() {
  // Part 0 runs up to 300 pixels and part 1, the link, up to 1024.
  int edges[2] = {300, 1024};
  SendMessageW(handle_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  // Part 1 becomes owner-drawn, so drawItem paints it.
  SendMessageW(handle_, SB_SETTEXTW, 1 | SBT_OWNERDRAW, 0);
}

void StatusBar::setText(const std::wstring& text) const {
  SendMessageW(handle_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool StatusBar::setCursor(HWND window) {
  // Answers false for any other window, so the caller leaves the cursor to the default.
  if (window != handle_ || handle_ == nullptr) return false;
  // The cursor is loaded the first time it is needed and then reused.
  if (handCursor_ == nullptr) handCursor_ = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR));
  SetCursor(handCursor_);
  return true;
}

bool StatusBar::drawItem(const DRAWITEMSTRUCT& item) const {
  if (item.hwndItem != handle_ || handle_ == nullptr) return false;
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, RGB(0, 0, 0xFF));
  const HGDIOBJ previous = SelectObject(item.hDC, font_);
  RECT area = item.rcItem;
  // A left margin of 5 units, with no tab length and no right margin.
  DRAWTEXTPARAMS parameters{sizeof parameters, 0, 5, 0, 0};
  DrawTextExW(item.hDC, const_cast<wchar_t*>(label_.data()), static_cast<int>(label_.size()), &area,
              DT_VCENTER | DT_SINGLELINE, &parameters);
  // The previous font is selected back into the device context.
  SelectObject(item.hDC, previous);
  return true;
}

std::optional<LRESULT> StatusBar::onNotify(NMHDR& header) {
  // Only a click on part 1, the link, opens the address.
  if (header.idFrom == kStatusBarId && header.code == NM_CLICK && reinterpret_cast<NMMOUSE&>(header).dwItemSpec == 1)
    ShellExecuteW(GetParent(handle_), L"open", address_.c_str(), L"", L"", SW_SHOW);
  return std::nullopt;
}

void setupImageLists(HWND listControl) {
  wchar_t windowsFolder[MAX_PATH] = {};
  GetWindowsDirectoryW(windowsFolder, MAX_PATH);
  SHFILEINFOW info{};
  const auto systemList = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(windowsFolder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (systemList != nullptr) SendMessageW(listControl, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(systemList));

  // Up mark at index 0 and down mark at index 1; pixels of the button face colour become
  // transparent.
  HIMAGELIST marks = ImageList_Create(kImageSize, kImageSize, ILC_COLOR24 | ILC_MASK, 2, 0);
  for (const int resource : {IDB_SORT_UP, IDB_SORT_DOWN}) {
    auto bitmap = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_BITMAP,
                                                  kImageSize, kImageSize, LR_LOADMAP3DCOLORS));
    ImageList_AddMasked(marks, bitmap, GetSysColor(COLOR_BTNFACE));
    DeleteObject(bitmap);
  }
  // The sort marks go to the list's header control.
  const HWND header = reinterpret_cast<HWND>(SendMessageW(listControl, LVM_GETHEADER, 0, 0));
  SendMessageW(header, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(marks));
}

int ShellIconLookup::smallIconIndex(std::u16string_view name, std::uint32_t attributes) {
  // Without the file (SHGFI_USEFILEATTRIBUTES) the shell answers by the extension and the
  // folder flag alone, so one question per extension is enough, however many rows there are.
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::u16string key;
  if (!folder) {
    const std::size_t slash = name.find_last_of(u"\\/");
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string_view::npos && (slash == std::u16string_view::npos || dot > slash))
      for (const char16_t c : name.substr(dot)) key.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
  }
  // The final character keeps folder keys apart from file keys.
  key.push_back(folder ? u'\\' : u'|');
  if (const auto found = known_.find(key); found != known_.end()) return found->second;
  const std::wstring path(name.begin(), name.end());
  SHFILEINFOW info{};
  // On failure index 0 is cached, so that key is not asked about again.
  int index = 0;
  if (SHGetFileInfoW(path.c_str(), attributes, &info, sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_SMALLICON)) {
    index = info.iIcon;
    // Only the index is kept, so the icon the shell created is destroyed.
    if (info.hIcon != nullptr) DestroyIcon(info.hIcon);
  }
  known_.emplace(std::move(key), index);
  return index;
}

}  // namespace korvane::window
