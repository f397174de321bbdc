// The main window with a million rows: the time from the rows being collected to the first
// painted screen, to a full sort by a header click, per page of scrolling, and from the last
// keystroke in the quick filter bar to the repainted list. Run under Wine with a display
// (bench/window/run.sh); no other tool shows this list, so the figures are ours alone.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "../../res/resource.h"
#include "actions/ActionListView.h"
#include "app/OfflineMode.h"
#include "base/Text.h"
#include "dialogs/QuickFilterBar.h"
#include "window/MainWindow.h"
#include "window/MessageLoop.h"

using namespace korvane;

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pumpPending(window::MessageLoop& loop) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (loop.preTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Rows of every action type over three years, with paths in 300 x 4000 folders (no programs,
// so no version resources are looked up).
void addRows(actions::ActionListView& list, int rows) {
  std::mt19937 random(42);
  const FileTime base = 133000000000000000ULL;
  actions::ActionItem item;
  for (int i = 0; i < rows; ++i) {
    const unsigned r = random();
    item.type = static_cast<actions::ActionType>(1 + r % 22);
    item.time = base + (static_cast<FileTime>(random()) % (3ULL * 365 * 86400)) * 10000000ULL;
    item.setPath(u"C:\\Users\\alice\\Vendor" + fromAscii(std::to_string(r % 300)) + u"\\Project" +
                 fromAscii(std::to_string(r % 4000)) + u"\\file" + fromAscii(std::to_string(i)) +
                 (r % 2 == 0 ? u".docx" : u".txt"));
    item.setMoreInfo(r % 4 == 0 ? u"Vendor Corporation, Product, File description" : u"");
    list.addItem(item);
  }
}

void paint(window::MainWindow& main) {
  InvalidateRect(main.listControl(), nullptr, FALSE);
  UpdateWindow(main.listControl());
}

void clickHeader(window::MainWindow& main, int column) {
  NMLISTVIEW click{};
  click.hdr.hwndFrom = main.listControl();
  click.hdr.idFrom = window::kListId;
  click.hdr.code = LVN_COLUMNCLICK;
  click.iItem = -1;
  click.iSubItem = column;
  SendMessageW(main.handle(), WM_NOTIFY, window::kListId, reinterpret_cast<LPARAM>(&click));
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  INITCOMMONCONTROLSEX controls{sizeof controls, 0xFF};
  InitCommonControlsEx(&controls);
  CoInitialize(nullptr);

  CommandLine line;
  line.parse(u"/nosaveload");
  window::MainWindow main(line);
  if (main.create() == nullptr) {
    std::fprintf(stderr, "bench_window: no window (is there a display?)\n");
    return 1;
  }
  ShowWindow(main.handle(), SW_SHOW);
  SetWindowPos(main.handle(), nullptr, 0, 0, 1024, 700, SWP_NOZORDER);
  window::MessageLoop loop(main, nullptr);
  pumpPending(loop);  // the first (empty) load

  actions::ActionListView& list = main.list();
  std::printf("%d rows in the window\n", rows);
  auto start = Clock::now();
  list.clearRows();
  addRows(list, rows);
  std::printf("%-58s %9.1f ms\n", "rows added to the list (not the window's work)", millisecondsSince(start));

  start = Clock::now();
  list.setRedraw(false);
  list.updateView(true);  // count and sort newest first
  main.updateStatusText();
  list.setRedraw(true);
  paint(main);
  std::printf("%-58s %9.1f ms\n", "collected rows to the first painted screen", millisecondsSince(start));

  for (const auto& [column, label] : {std::pair{1, "full sort by Description (header click) and repaint"},
                                      std::pair{3, "full sort by Full Path (header click) and repaint"},
                                      std::pair{0, "full sort by Action Time (header click) and repaint"}}) {
    start = Clock::now();
    clickHeader(main, column);
    paint(main);
    std::printf("%-58s %9.1f ms\n", label, millisecondsSince(start));
  }

  constexpr int kPages = 200;
  start = Clock::now();
  for (int i = 0; i < kPages; ++i) {
    SendMessageW(main.listControl(), WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(main.listControl());
  }
  std::printf("%-58s %9.2f ms\n", "one page down, repainted (mean of 200)", millisecondsSince(start) / kPages);
  start = Clock::now();
  SendMessageW(main.listControl(), WM_VSCROLL, SB_BOTTOM, 0);
  UpdateWindow(main.listControl());
  std::printf("%-58s %9.2f ms\n", "jump to the last row, repainted", millisecondsSince(start));

  // The quick filter: from the last keystroke (the bar waits for half a second of quiet)
  // to the repainted list.
  SendMessageW(main.handle(), WM_COMMAND, IDM_QUICK_FILTER, 0);
  pumpPending(loop);
  const HWND bar = main.quickFilterBarWindow();
  for (const wchar_t* text : {L"Project17\\", L"vendor corporation", L"no row holds this"}) {
    start = Clock::now();
    SetDlgItemTextW(bar, IDC_QUICK_FILTER_TEXT, text);
    const int before = list.itemCount();
    while (millisecondsSince(start) < 10000) {
      MSG message;
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        const bool filterMessage = message.message == WM_TIMER;
        if (!loop.preTranslate(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        if (filterMessage && list.itemCount() != before) break;
      } else {
        Sleep(1);
      }
    }
    UpdateWindow(main.listControl());
    const double total = millisecondsSince(start);
    std::printf("quick filter \"%ls\": %d rows shown, %.1f ms from the last keystroke to the repainted list\n", text,
                list.itemCount(), total);
  }
  DestroyWindow(main.handle());
  return 0;
}
