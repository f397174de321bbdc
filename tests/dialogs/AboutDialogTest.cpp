// The About dialog: the program's texts and link, and the translator's line, which shows only
// with a translator's name and is a link only for a web address.

#include "dialogs/AboutDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource.h"
#include "DialogsFixture.h"
#include "support/Localisation.h"
#include "testlib/TestFiles.h"

namespace korvane::dialogs {
namespace {

using namespace fixture;

// Records the addresses it would hand to the shell.
class RecordingAbout : public AboutDialog {
 public:
  using AboutDialog::AboutDialog;
  // Each address passed to openLink, in call order. The tests compare it with the one link they
  // expect, or with an empty list when a click must open nothing.
  std::vector<std::u16string> opened;

 protected:
  // Replaces the dialog's openLink, so a click only records the address instead of handing it on.
  void openLink(std::u16string_view address) override { opened.emplace_back(address); }
};

// Reads the WS_VISIBLE bit from the control's own style, which does not depend on whether the
// dialog itself is on screen.
bool hasVisibleStyle(HWND dialog, int id) { return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// Centre of a control in the coordinates rectInParent gives, packed as a mouse message's lParam.
// For example, left 10, right 110, top 20 and bottom 40 give x 60 and y 30.
LPARAM centreOf(HWND dialog, int id) {
  const RECT rect = rectInParent(GetDlgItem(dialog, id));
  return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// A link font must be both underlined and bold. A control with no font of its own (WM_GETFONT
// returns null), or whose font details cannot be read, counts as no link.
bool usesLinkFont(HWND dialog, int id) {
  const auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, id, WM_GETFONT, 0, 0));
  LOGFONTW info{};
  return font != nullptr && GetObjectW(font, sizeof info, &info) != 0 && info.lfUnderline && info.lfWeight == FW_BOLD;
}

struct Colouring {
  bool dark = false;  // dark blue text on the button face
};

// Asks the dialog how it colours the control by sending WM_CTLCOLORSTATIC with the control's own
// device context. The text colour is first reset to black, so only the dialog's handler can turn
// it into the link colour.
Colouring colouringOf(HWND dialog, int id) {
  const HWND control = GetDlgItem(dialog, id);
  const HDC dc = GetDC(control);
  SetTextColor(dc, 0);
  const auto brush = SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  Colouring colouring;
  // Dark only when the handler both set the text to kLinkColor and returned the system button-face
  // brush as the background.
  colouring.dark = GetTextColor(dc) == AboutDialog::kLinkColor &&
                   reinterpret_cast<HBRUSH>(brush) == GetSysColorBrush(COLOR_BTNFACE);
  // The DC came from GetDC on the control, so it is released against that same control.
  ReleaseDC(control, dc);
  return colouring;
}

TEST(About, ShowsTheProgramsTextsAndNoTranslationLineWithoutALanguageFile) {
  // A reset localisation knows no translator, so both translation controls must stay hidden.
  localisation().reset();
  RecordingAbout dialog;
  const HWND handle = dialog.createModeless(nullptr);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(textOf(handle), L"Korvane");
  EXPECT_EQ(itemText(handle, IDC_ABOUT_TEXT), L"Korvane - user actions and events timeline");
  EXPECT_EQ(itemText(handle, IDC_ABOUT_LINK), L"https://korvane.example/");
  EXPECT_FALSE(hasVisibleStyle(handle, IDC_ABOUT_TRANSLATION));
  EXPECT_FALSE(hasVisibleStyle(handle, IDC_ABOUT_TRANSLATOR));
  EXPECT_TRUE(usesLinkFont(handle, IDC_ABOUT_LINK));
  EXPECT_TRUE(colouringOf(handle, IDC_ABOUT_LINK).dark);

  // The program's own link opens on a click, with the hand cursor over it.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The move goes to the dialog with the link's centre, so the dialog's own hit test picks the
  // cursor. The arrow is set first, so a hand afterwards can only come from that handler.
  SendMessageW(handle, WM_MOUSEMOVE, 0, centreOf(handle, IDC_ABOUT_LINK));
  EXPECT_EQ(GetCursor(), LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR)));
  // A release over the description text, not the link, must record nothing.
  SendMessageW(handle, WM_LBUTTONUP, 0, centreOf(handle, IDC_ABOUT_TEXT));
  EXPECT_TRUE(dialog.opened.empty());
  SendMessageW(handle, WM_LBUTTONUP, 0, centreOf(handle, IDC_ABOUT_LINK));
  EXPECT_EQ(dialog.opened, std::vector<std::u16string>{u"https://korvane.example/"});
  DestroyWindow(handle);
}

TEST(About, TheTranslatorsNameIsShownWithANameAndIsALinkOnlyToAWebAddress) {
  struct Case {
    std::u16string name;
    std::u16string url;
    bool shown;
    bool link;
  };
  // A non-empty name alone shows the line. In these cases the line is a link only for an address
  // that starts with an http or https scheme in any letter case and has no leading space. A path,
  // a share, a file URL and a bare httpd.exe are not links.
  const Case cases[] = {
      {u"", u"", false, false},
      {u"", u"https://ana.example/", false, false},  // nothing to click on
      {u"Ana Lima", u"", true, false},
      {u"Ana Lima", u"https://ana.example/", true, true},
      {u"Ana Lima", u"HTTP://ana.example/page", true, true},
      {u"Ana Lima", u"C:\\Windows\\System32\\calc.exe", true, false},
      {u"Ana Lima", u"\\\\server\\share\\setup.exe", true, false},
      {u"Ana Lima", u"file:///C:/Windows/System32/calc.exe", true, false},
      {u"Ana Lima", u"httpd.exe", true, false},
      {u"Ana Lima", u" https://ana.example/", true, false},
  };
  const HCURSOR hand = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_CURSOR));
  for (const Case& c : cases) {
    // Each UTF-16 unit is narrowed to a char for the trace, which is enough for these ASCII
    // addresses.
    SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
    RecordingAbout dialog(u"about", u"https://korvane.example/", c.name, c.url);
    const HWND handle = dialog.createModeless(nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dialog.translatorIsLink(), c.link);
    EXPECT_EQ(hasVisibleStyle(handle, IDC_ABOUT_TRANSLATION), c.shown);
    EXPECT_EQ(hasVisibleStyle(handle, IDC_ABOUT_TRANSLATOR), c.shown);
    // The name is compared only when shown; a hidden control's text is not checked.
    if (c.shown) {
      EXPECT_EQ(itemText(handle, IDC_ABOUT_TRANSLATOR), std::wstring(c.name.begin(), c.name.end()));
    }
    // The link font, the dark colouring, the hand cursor and the recorded click must all agree
    // with translatorIsLink for the same case.
    EXPECT_EQ(usesLinkFont(handle, IDC_ABOUT_TRANSLATOR), c.link);
    EXPECT_EQ(colouringOf(handle, IDC_ABOUT_TRANSLATOR).dark, c.link);

    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(handle, WM_MOUSEMOVE, 0, centreOf(handle, IDC_ABOUT_TRANSLATOR));
    EXPECT_EQ(GetCursor() == hand, c.link);
    SendMessageW(handle, WM_LBUTTONUP, 0, centreOf(handle, IDC_ABOUT_TRANSLATOR));
    EXPECT_EQ(dialog.opened, c.link ? std::vector<std::u16string>{c.url} : std::vector<std::u16string>{});
    DestroyWindow(handle);
  }
}

// The localisation is reset right after the dialog is built. A click afterwards still opens the
// file's address, which shows the dialog keeps the translator it read at creation.
TEST(About, TheTranslatorComesFromTheLanguageFile) {
  korvane::testing::TempFolder folder;
  const auto file = folder.write("korvane_lng.ini", "[general]\r\nTranslatorName=Ana Lima\r\nTranslatorURL=https://ana.example/\r\n");
  localisation().reset();
  localisation().load(file.u16string());
  RecordingAbout dialog;
  const HWND handle = dialog.createModeless(nullptr);
  localisation().reset();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(hasVisibleStyle(handle, IDC_ABOUT_TRANSLATOR));
  EXPECT_EQ(itemText(handle, IDC_ABOUT_TRANSLATOR), L"Ana Lima");
  SendMessageW(handle, WM_LBUTTONUP, 0, centreOf(handle, IDC_ABOUT_TRANSLATOR));
  EXPECT_EQ(dialog.opened, std::vector<std::u16string>{u"https://ana.example/"});
  DestroyWindow(handle);
}

TEST(About, OkEscapeAndTheCloseBoxAllEndTheDialog) {
  struct Case {
    const char* how;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {{"OK", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)},
                        {"Esc", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
                        {"close box", WM_SYSCOMMAND, SC_CLOSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    HWND shown = nullptr;
    ModalDriver end([&](HWND dialog) {
      shown = dialog;
      SendMessageW(dialog, c.message, c.wParam, 0);
      MSG message;  // the close box posts its Cancel
      while (PeekMessageW(&message, dialog, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      EXPECT_FALSE(IsWindowVisible(dialog));  // ended: hidden until the modal loop returns
      return IDCANCEL;
    });
    // Runs the dialog with no owner; the driver's callback acts on it while it is modal.
    runAbout(nullptr);
    EXPECT_TRUE(end.ran());
    // Once runAbout returns, the dialog window no longer exists, not merely hidden.
    EXPECT_FALSE(IsWindow(shown));
  }
}

}  // namespace
}  // namespace korvane::dialogs
