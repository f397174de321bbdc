// What the main window hands to its dialogs and row commands.

#include "window/MainWindow.h"

#include "../../res/resource.h"

namespace korvane::dialogs {
class QuickFilterBar {};
class FindDialog {};
}  // namespace korvane::dialogs

namespace korvane::window {

MainWindow::MainWindow(const CommandLine& line)
    : commandLine_(line),
      settings_(std::make_unique<config::Settings>()),
      list_(std::make_unique<actions::ActionListView>(*settings_, nullptr)) {
  list_->setIconLookup(&icons_);
  linkFont_ = CreateFontW(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
  linkLabel_ = statusLinkLabel();
  className_ = L"Korvane";
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KORVANE));
}

MainWindow::~MainWindow() {
  destroyQuickFilterBar();
  if (linkFont_ != nullptr) DeleteObject(linkFont_);
  if (popupMenu_ != nullptr) DestroyMenu(popupMenu_);
}


void MainWindow::createQuickFilterBar() {}
void MainWindow::destroyQuickFilterBar() {}
void MainWindow::showQuickFilterBar(bool) {}
int MainWindow::quickFilterBand() const { return 220; }
void MainWindow::takeQuickFilterSettings() {}
void MainWindow::focusQuickFilterEdit() {}
void MainWindow::filterRows() {}
void MainWindow::openFindDialog() {}
void MainWindow::onFindMessage(LPARAM) {}
bool MainWindow::runDialogCommand(int) { return false; }
HWND MainWindow::findDialogWindow() const { return nullptr; }
HWND MainWindow::quickFilterBarWindow() const { return nullptr; }
void MainWindow::showProperties() { list_->focus(); }

}  // namespace korvane::window
