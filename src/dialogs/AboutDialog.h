#pragma once
// The About dialog: the program's icon and text, a link to the program's page, and, when a
// language file is in use, the translator's name, itself a link when the file gives the
// translator's web address.

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/Dialog.h"

namespace korvane::dialogs {

// Whether `address` may be handed to the shell from a language file: only an "http:" or
// "https:" address (ASCII case ignored). A language file is outside input: a path or another
// scheme there must not start a program.
bool isWebAddress(std::u16string_view address);

class AboutDialog : public ui::Dialog {
 public:
  static constexpr COLORREF kLinkColor = 0xC00000;

  // The texts shown next to the icon and as the link; the translator's name and address.
  AboutDialog(std::u16string aboutText, std::u16string linkText, std::u16string translatorName,
              std::u16string translatorUrl);
  // The program's own texts and the translator of the language file in use.
  AboutDialog();
  ~AboutDialog() override;

  INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Whether the translator's name is shown as a link: there is a name, and a web address.
  bool translatorIsLink() const { return !translatorName_.empty() && isWebAddress(translatorUrl_); }

 protected:
  // Hands an address to the user's default handler.
  virtual void openLink(std::u16string_view address);

 private:
  bool isLinkControl(HWND control) const;
  void releaseFont();

  std::u16string aboutText_;
  std::u16string linkText_;
  std::u16string translatorName_;
  std::u16string translatorUrl_;
  HFONT linkFont_ = nullptr;
};

// Shows the About dialog over `owner` until the user closes it.
void runAbout(HWND owner);

}  // namespace korvane::dialogs
