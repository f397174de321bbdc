/*
 * Shows the About dialog, whose texts are stored scrambled at compile time and unscrambled only
 * when the default constructor builds the dialog. WM_INITDIALOG fills the static controls and
 * gives the program link, and the translator's name when it is a link, a bold underlined font
 * owned by linkFont_. The static colour, mouse-move and button-up handlers all use the same test
 * of which child is a link. The font is released both on WM_DESTROY and in the destructor;
 * releaseFont sets the handle to null, so the second release does nothing.
 */
#include "dialogs/AboutDialog.h"

#include <shellapi.h>

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "base/Text.h"
#include "resource.h"
#include "support/Localisation.h"
#include "ui/ScrambledText.h"
#include "ui/WindowHelpers.h"

namespace korvane::dialogs {
namespace {

using ui::scramble;
using ui::unscrambleText;

// Only the scrambled bytes are kept in the program; unscrambleText turns them back into text when
// the default constructor runs.
constexpr auto kAboutText = scramble("Korvane - user actions and events timeline");
constexpr auto kLinkText = scramble("https://korvane.example/");

// The link font: "MS Sans Serif", 10 high, bold, underlined.
HFONT createLinkFont() {
  LOGFONTW font{};
  font.lfHeight = 10;
  font.lfWeight = FW_BOLD;
  font.lfUnderline = TRUE;
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(font.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// Widens each UTF-16 unit to a wchar_t, which is also UTF-16 on Windows, so no conversion takes
// place.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

bool isWebAddress(std::u16string_view address) {
  return startsWithNoCase(address, u"http:") || startsWithNoCase(address, u"https:");
}

AboutDialog::AboutDialog(std::u16string aboutText, std::u16string linkText, std::u16string translatorName,
                         std::u16string translatorUrl)
    : Dialog(IDD_ABOUT),
      aboutText_(std::move(aboutText)),
      linkText_(std::move(linkText)),
      translatorName_(std::move(translatorName)),
      translatorUrl_(std::move(translatorUrl)) {}

AboutDialog::AboutDialog()
    : AboutDialog(unscrambleText(kAboutText), unscrambleText(kLinkText), localisation().translatorName(),
                  localisation().translatorUrl()) {}

AboutDialog::~AboutDialog() {
  // The controls that use the font go first.
  if (handle_ != nullptr && IsWindow(handle_)) DestroyWindow(handle_);
  // Without this the font would outlive a dialog whose WM_DESTROY never came, for instance one
  // that was never shown.
  releaseFont();
}

void AboutDialog::releaseFont() {
  // Setting the handle to null afterwards means a second call, from WM_DESTROY and then from the
  // destructor, deletes nothing twice.
  if (linkFont_ != nullptr) DeleteObject(linkFont_);
  linkFont_ = nullptr;
}

bool AboutDialog::isLinkControl(HWND control) const {
  if (control == nullptr) return false;
  if (control == GetDlgItem(handle_, IDC_ABOUT_LINK)) return true;
  // The translator's name counts as a link only while translatorIsLink holds, so a name with no
  // web address keeps the default colour, cursor and clicks.
  return translatorIsLink() && control == GetDlgItem(handle_, IDC_ABOUT_TRANSLATOR);
}

void AboutDialog::openLink(std::u16string_view address) {
  ShellExecuteW(handle_, L"open", wide(address).c_str(), L"", L"", SW_SHOW);
}

INT_PTR AboutDialog::dialogProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      if (!translatorName_.empty()) {
        SetDlgItemTextW(handle_, IDC_ABOUT_TRANSLATOR, wide(translatorName_).c_str());
      } else {
        // With no language file in use, both the label and the name are hidden rather than left
        // empty.
        ShowWindow(GetDlgItem(handle_, IDC_ABOUT_TRANSLATION), SW_HIDE);
        ShowWindow(GetDlgItem(handle_, IDC_ABOUT_TRANSLATOR), SW_HIDE);
      }
      SetWindowTextW(handle_, L"Korvane");
      SetDlgItemTextW(handle_, IDC_ABOUT_TEXT, wide(aboutText_).c_str());
      SetDlgItemTextW(handle_, IDC_ABOUT_LINK, wide(linkText_).c_str());
      // Frees the font of an earlier initialisation, so that running the same object twice still
      // owns a single font.
      releaseFont();
      linkFont_ = createLinkFont();
      // FALSE asks for no redraw; the controls are painted later with the new font.
      SendDlgItemMessageW(handle_, IDC_ABOUT_LINK, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_), FALSE);
      if (translatorIsLink())
        SendDlgItemMessageW(handle_, IDC_ABOUT_TRANSLATOR, WM_SETFONT, reinterpret_cast<WPARAM>(linkFont_), FALSE);
      ui::centreWindow(handle_);
      return 0;
    }
    case WM_COMMAND:
      // A high word of 0 is a button click or a menu command; EndDialog hands the button's id back
      // as the dialog's result.
      if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(handle_, LOWORD(wParam));
        return 1;
      }
      return 0;
    case WM_DESTROY:
      // The controls are going; the font can go with them.
      SendDlgItemMessageW(handle_, IDC_ABOUT_LINK, WM_SETFONT, 0, FALSE);
      SendDlgItemMessageW(handle_, IDC_ABOUT_TRANSLATOR, WM_SETFONT, 0, FALSE);
      releaseFont();
      return 0;
    case WM_CTLCOLORSTATIC:
      if (isLinkControl(reinterpret_cast<HWND>(lParam))) {
        const HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kLinkColor);
        // The transparent mode lets the text lie on the button-face brush that is returned as the
        // control's background.
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
      }
      return 0;
    case WM_MOUSEMOVE: {
      // The coordinates pass through short so that negative values, above or left of the client
      // area, keep their sign.
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (isLinkControl(ChildWindowFromPoint(handle_, point))) {
        SetCursor(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR)));
        return 1;
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const HWND child = ChildWindowFromPoint(handle_, point);
      if (child != nullptr && child == GetDlgItem(handle_, IDC_ABOUT_LINK)) {
        // The program's link text is itself the address opened.
        openLink(linkText_);
        return 1;
      }
      // The translator's address reaches the shell only when isWebAddress has passed it.
      if (translatorIsLink() && child != nullptr && child == GetDlgItem(handle_, IDC_ABOUT_TRANSLATOR)) {
        openLink(translatorUrl_);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// The dialog lives on the stack, so its destructor releases the font once the modal loop ends.
void runAbout(HWND owner) {
  AboutDialog dialog;
  dialog.runModal(owner);
}

}  // namespace korvane::dialogs
