// The window and dialog framework: registration in the handle maps, the standard dispatch,
// data dialogs (OK exchanges, Cancel does not), the fault guard, centring and child layout.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "resource.h"
#include "support/Localisation.h"
#include "testlib/TestFiles.h"
#include "testlib/DisplayCheck.h"
#include "ui/ChildLayout.h"
#include "ui/Dialog.h"
#include "ui/FaultGuard.h"
#include "ui/Window.h"
#include "ui/WindowHelpers.h"

namespace korvane::ui {
namespace {

// Private message numbers above WM_APP, where no system message lives; TestWindow and FilterDialog
// each give them their own meaning, and the fault tests send them to make a handler fail on
// purpose.
constexpr UINT kMsgFault = WM_APP + 1;
constexpr UINT kMsgThrow = WM_APP + 2;
constexpr UINT kMsgAnswer = WM_APP + 3;
constexpr UINT kMsgNested = WM_APP + 4;

// A store into a page that allows no access (a null pointer is not enough: Wine maps the
// lowest pages of a 64-bit process).
void writeThroughNull() {
  // The page is static, so it is reserved and committed once per process and reused by every later
  // call; PAGE_NOACCESS makes the store below raise EXCEPTION_ACCESS_VIOLATION inside whichever
  // handler called this.
  static void* const page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  // volatile on the pointer keeps the compiler from dropping or moving the store, so the fault
  // really happens at this point in the handler.
  int* volatile target = static_cast<int*>(page);
  *target = 1;
}

// Raises EXCEPTION_INT_DIVIDE_BY_ZERO at run time; the volatile divisor stops the compiler from
// folding the division at build time.
int divideByZero() {
  volatile int zero = 0;
  return 7 / zero;
}

// Handles the four test messages itself and passes every other message to the base dispatch, which
// reaches the onCreate, onDestroy and onCommand overrides below; the public fields record what
// those overrides saw, for the tests to check.
class TestWindow : public Window {
 public:
  // The base Window keeps the class name in className_, so it is set here, before any create()
  // call.
  TestWindow() { className_ = L"KorvaneTestWindow"; }
  LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kMsgFault:
        // wParam 1 chooses the division fault and any other value the access violation.
        if (wParam == 1) return divideByZero();
        writeThroughNull();
        // The tests expect the guard's 0 rather than this 5, because the store above faults first.
        return 5;
      case kMsgThrow:
        throw std::runtime_error("handler failed");
      case kMsgAnswer:
        return 42;
      case kMsgNested: {
        // A guarded handler inside a guarded handler: only the inner one fails.
        const LRESULT inner = SendMessageW(handle_, kMsgFault, 0, 0);
        // The inner SendMessageW answers 0 once its own guard catches the fault, so this outer
        // handler still runs to the end and answers 0 + 100.
        return inner + 100;
      }
      default:
        // Messages the test does not handle get the standard dispatch, which is what routes
        // WM_CREATE, WM_DESTROY and WM_COMMAND to the overrides below.
        return dispatch(message, wParam, lParam);
    }
  }
  void onCreate() override { createdSeen = true; }
  void onDestroy() override { ++destroyCalls; }
  // Records each (notification code, command id) pair; setting handled_ and result_ makes the base
  // dispatch return 7 from SendMessageW, which the first test checks for both a menu and an
  // accelerator command.
  void onCommand(int code, WPARAM wParam, LPARAM) override {
    commands.push_back({code, LOWORD(wParam)});
    handled_ = true;
    result_ = 7;
  }
  bool createdSeen = false;
  int destroyCalls = 0;
  std::vector<std::pair<int, int>> commands;
};

// Counts the reports and answers "Continue".
struct ReportCounter {
  ReportCounter() {
    // Installs a process-wide reporter for this object's lifetime; answering IDOK is the Continue
    // choice, so the guard lets the program go on, while IDCANCEL ends it, as the Terminate test
    // shows.
    setFaultReporter([this](HWND owner, const FaultRecord& fault) {
      owners.push_back(owner);
      codes.push_back(fault.code);
      // onReport lets a test act while a report is open, for example by sending another faulting
      // message from inside the reporter.
      if (onReport) onReport();
      return IDOK;
    });
  }
  // An empty function removes the reporter, so no later fault calls a lambda that holds this
  // destroyed object.
  ~ReportCounter() { setFaultReporter({}); }
  std::vector<HWND> owners;
  std::vector<DWORD> codes;
  std::function<void()> onReport;
};

TEST(Window, IsRegisteredWhileItExistsAndDispatchesToItsHandlers) {
  TestWindow window;
  const HWND handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.handle(), handle);
  // windowMap() finds the object for a handle while the window exists, and the same lookup gives
  // nullptr once it is destroyed.
  EXPECT_EQ(windowMap().find(handle), &window);
  EXPECT_TRUE(window.createdSeen);
  EXPECT_TRUE(window.created());

  // Menu command (code 0) and accelerator (code 1); a handled result is returned as set.
  EXPECT_EQ(SendMessageW(handle, WM_COMMAND, MAKEWPARAM(40004, 0), 0), 7);
  // The high word of wParam is the notification code: 0 arrives from a menu and 1 from an
  // accelerator, and onCommand receives both codes with the id from the low word.
  EXPECT_EQ(SendMessageW(handle, WM_COMMAND, MAKEWPARAM(40001, 1), 0), 7);
  ASSERT_EQ(window.commands.size(), 2u);
  EXPECT_EQ(window.commands[0], std::make_pair(0, 40004));
  EXPECT_EQ(window.commands[1], std::make_pair(1, 40001));

  EXPECT_TRUE(DestroyWindow(handle));
  // Destruction through the window runs onDestroy exactly once, then clears both the map entry and
  // the object's own handle.
  EXPECT_EQ(window.destroyCalls, 1);
  EXPECT_EQ(windowMap().find(handle), nullptr);
  EXPECT_EQ(window.handle(), nullptr);
}

TEST(Window, DestroyingTheObjectFirstDestroysItsWindow) {
  HWND handle = nullptr;
  {
    TestWindow window;
    handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    ASSERT_NE(handle, nullptr);
  }
  // The object's destructor destroys the window it still owns, so the handle is dead and gone from
  // the map once the scope ends.
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(windowMap().find(handle), nullptr);
}

TEST(FaultGuard, FaultsAndExceptionsInAWindowHandlerAnswerZeroAndTheProgramGoesOn) {
  ReportCounter reports;
  TestWindow window;
  const HWND handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  ASSERT_NE(handle, nullptr);
  // faultCount() counts across the whole process, so earlier tests may already have raised it;
  // only the rise during this test is compared.
  const unsigned before = faultCount();

  struct Case {
    UINT message;
    WPARAM wParam;
    DWORD code;
  };
  // Each case sends one failing message and expects SendMessageW to answer 0 and lastFault() to
  // hold that code; kCppExceptionCode stands for a thrown C++ exception.
  const Case cases[] = {
      {kMsgFault, 0, EXCEPTION_ACCESS_VIOLATION},
      {kMsgFault, 1, EXCEPTION_INT_DIVIDE_BY_ZERO},
      {kMsgThrow, 0, kCppExceptionCode},
      {kMsgFault, 0, EXCEPTION_ACCESS_VIOLATION},  // the guard works again after a fault
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(SendMessageW(handle, c.message, c.wParam, 0), 0);
    EXPECT_EQ(lastFault().code, c.code);
    // A normal message after each fault proves the handler still runs and answers with its own
    // value.
    EXPECT_EQ(SendMessageW(handle, kMsgAnswer, 0, 0), 42);  // the window still works
  }
  // Four cases give exactly four counted faults and four reports, one per failure.
  EXPECT_EQ(faultCount() - before, std::size(cases));
  ASSERT_EQ(reports.owners.size(), std::size(cases));
  EXPECT_EQ(reports.owners[0], handle);
  // The last case is a hardware fault, and the record it left has hasContext set.
  EXPECT_TRUE(lastFault().hasContext);
  EXPECT_EQ(reports.codes[2], kCppExceptionCode);
  DestroyWindow(handle);
}

TEST(FaultGuard, OnlyTheInnerHandlerFailsWhenGuardsNest) {
  ReportCounter reports;
  TestWindow window;
  const HWND handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  // 0 from the inner guarded fault plus 100 gives 100, and only the inner failure is reported.
  EXPECT_EQ(SendMessageW(handle, kMsgNested, 0, 0), 100);
  EXPECT_EQ(reports.owners.size(), 1u);
  DestroyWindow(handle);
}

TEST(FaultGuard, AFaultWhileAReportIsOpenIsSwallowedWithoutASecondReport) {
  ReportCounter reports;
  TestWindow window;
  const HWND handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
  LRESULT inner = -1;
  // While the report for the thrown exception is open, the reporter itself sends a faulting
  // message; the guard answers it with 0 and opens no second report, yet lastFault() is updated to
  // that access violation.
  reports.onReport = [&] { inner = SendMessageW(handle, kMsgFault, 0, 0); };
  EXPECT_EQ(SendMessageW(handle, kMsgThrow, 0, 0), 0);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(reports.owners.size(), 1u);
  EXPECT_EQ(lastFault().code, EXCEPTION_ACCESS_VIOLATION);
  DestroyWindow(handle);
}

TEST(FaultGuard, TerminateEndsTheProcessWithExitCode1) {
  // The block runs in a separate death-test process; a reporter answering IDCANCEL must end it
  // with exit code 1, and the empty pattern accepts any output.
  EXPECT_EXIT(
      {
        setFaultReporter([](HWND, const FaultRecord&) { return IDCANCEL; });
        TestWindow window;
        const HWND handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
        SendMessageW(handle, kMsgFault, 0, 0);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(Window, MenuAndToolbarStates) {
  TestWindow window;
  const HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
  const HWND handle = window.create(0, L"test", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, menu);
  ASSERT_NE(handle, nullptr);
  const HMENU file = GetSubMenu(menu, 0), view = GetSubMenu(menu, 2);
  // A null menu makes enableMenuItem act on the window's menu bar, which is why the File submenu
  // fetched above shows the grey state.
  window.enableMenuItem(nullptr, 0, IDM_PROPERTIES, false);
  EXPECT_TRUE(GetMenuState(file, IDM_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED);
  window.enableMenuItem(nullptr, 0, IDM_PROPERTIES, true);
  EXPECT_FALSE(GetMenuState(file, IDM_PROPERTIES, MF_BYCOMMAND) & MF_GRAYED);
  const HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, IDM_FIND, L"Find");
  window.enableMenuItem(popup, 0, IDM_FIND, false);  // a given menu, not the bar
  EXPECT_TRUE(GetMenuState(popup, IDM_FIND, MF_BYCOMMAND) & MF_GRAYED);
  DestroyMenu(popup);
  // Position 2 is the View submenu fetched above; its item shows the check mark and loses it
  // again.
  window.checkMenuItem(2, IDM_GRID_LINES, true);
  EXPECT_TRUE(GetMenuState(view, IDM_GRID_LINES, MF_BYCOMMAND) & MF_CHECKED);
  window.checkMenuItem(2, IDM_GRID_LINES, false);
  EXPECT_FALSE(GetMenuState(view, IDM_GRID_LINES, MF_BYCOMMAND) & MF_CHECKED);

  const HWND toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"", WS_CHILD, 0, 0, 0, 0, handle, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(toolbar, nullptr);
  // The toolbar must be told the TBBUTTON size before any button is added, or it cannot read the
  // array given to TB_ADDBUTTONSW.
  SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  TBBUTTON button{};
  button.idCommand = IDM_SAVE_SELECTED;
  button.fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
  button.fsStyle = BTNS_BUTTON;
  SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
  // Disabling clears only TBSTATE_ENABLED; the checked bit set above stays, as the next line
  // verifies.
  Window::setToolbarButtonEnabled(toolbar, IDM_SAVE_SELECTED, false);
  EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, IDM_SAVE_SELECTED, 0), TBSTATE_CHECKED);  // other bits kept
  Window::setToolbarButtonEnabled(toolbar, IDM_SAVE_SELECTED, true);
  EXPECT_EQ(SendMessageW(toolbar, TB_GETSTATE, IDM_SAVE_SELECTED, 0), TBSTATE_ENABLED | TBSTATE_CHECKED);
  Window::setToolbarButtonEnabled(toolbar, IDM_HTML_SELECTED, false);  // no button: nothing happens
  // Still one button: asking about a command with no button neither adds a button nor changes the
  // existing one.
  EXPECT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 1);
  DestroyWindow(handle);
}

// The time filter template (110): check box 1005, number box 1007, OK and Cancel.
class FilterDialog : public DataDialog {
 public:
  FilterDialog() : DataDialog(IDD_ADVANCED_OPTIONS) {}
  // true writes value into the number box, false reads it back as a signed number; exchanges
  // counts the calls, one when the dialog opens and one more only when it closes with OK.
  void exchange(bool toControls) override {
    ++exchanges;
    if (toControls) {
      SetDlgItemInt(handle_, IDC_TIME_FILTER_VALUE, static_cast<UINT>(value), TRUE);
    } else {
      value = static_cast<int>(GetDlgItemInt(handle_, IDC_TIME_FILTER_VALUE, nullptr, TRUE));
    }
  }
  INT_PTR onInitDialog() override {
    // The base runs first; per the tests it fills the controls from value. Only after that does
    // typeInto overwrite the box, so OK has a different number to read back.
    const INT_PTR result = DataDialog::onInitDialog();
    if (typeInto >= 0) SetDlgItemInt(handle_, IDC_TIME_FILTER_VALUE, static_cast<UINT>(typeInto), TRUE);
    // Posted rather than sent, so the command arrives after WM_INITDIALOG returns and the dialog's
    // own loop is running, which ends runModal with no user input.
    if (endWith != 0) PostMessageW(handle_, WM_COMMAND, MAKEWPARAM(endWith, 0), 0);
    return result;
  }
  INT_PTR dialogProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The fault and the throw happen inside dialogProc, so the dialog's guard catches them;
    // kMsgAnswer sets 99 through setResult, which the modeless test reads back from
    // DWLP_MSGRESULT.
    if (message == kMsgFault) writeThroughNull();
    if (message == kMsgThrow) throw std::runtime_error("dialog handler failed");
    if (message == kMsgAnswer) {
      setResult(99);
      return TRUE;
    }
    return DataDialog::dialogProc(message, wParam, lParam);
  }
  INT_PTR onCommand(int code, int id, HWND control) override {
    // A modeless dialog is ended by DestroyWindow rather than EndDialog, so OK and Cancel from a
    // button or menu (code 0) destroy it here; the modeless test's WM_CLOSE closes it this way.
    if (modeless && code == 0 && (id == IDOK || id == IDCANCEL)) {
      DestroyWindow(handle_);
      return 0;
    }
    return DataDialog::onCommand(code, id, control);
  }
  void updateControls() override { ++updates; }

  // value starts at 3; typeInto -1 types nothing and endWith 0 posts nothing, so by default the
  // dialog waits for input.
  int value = 3;
  int typeInto = -1;
  int endWith = 0;
  bool modeless = false;
  int exchanges = 0;
  int updates = 0;
};

TEST(DataDialog, OkExchangesTheControlsIntoTheObjectAndCancelDoesNot) {
  struct Case {
    int endWith;
    bool expectOk;
    int expectValue;
  };
  // OK: the opening exchange shows 3, the box is changed to 250 and OK exchanges it back, so value
  // is 250 after two exchanges; Cancel keeps 3 after only the opening exchange.
  for (const Case c : {Case{IDOK, true, 250}, Case{IDCANCEL, false, 3}}) {
    SCOPED_TRACE(c.endWith);
    FilterDialog dialog;
    dialog.typeInto = 250;
    dialog.endWith = c.endWith;
    EXPECT_EQ(dialog.runModal(nullptr), c.expectOk);
    EXPECT_EQ(dialog.value, c.expectValue);
    EXPECT_EQ(dialog.exchanges, c.expectOk ? 2 : 1);
  }
}

TEST(DataDialog, ATemplateThatCannotBeShownCountsAsCancelled) {
  DataDialog missing(9999);
  // Template 9999 gives false from runModal and no handle from createModeless.
  EXPECT_FALSE(missing.runModal(nullptr));
  EXPECT_EQ(missing.createModeless(nullptr), nullptr);
}

TEST(DataDialog, AModelessDialogFromItsTemplateRunsAndClosesByMessage) {
  ReportCounter reports;
  TestWindow owner;
  const HWND ownerHandle = owner.create(0, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400);
  FilterDialog dialog;
  dialog.modeless = true;
  dialog.showModeless(ownerHandle);
  const HWND handle = dialog.handle();
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(IsWindowVisible(handle));
  EXPECT_EQ(dialogMap().find(handle), &dialog);
  // The box shows 3, the default value moved into the controls when the dialog opened.
  EXPECT_EQ(GetDlgItemInt(handle, IDC_TIME_FILTER_VALUE, nullptr, TRUE), 3u);

  // EN_CHANGE and a check box click update the controls and exchange nothing.
  const int exchanges = dialog.exchanges, updates = dialog.updates;
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(IDC_TIME_FILTER_VALUE, EN_CHANGE), 0);
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(IDC_TIME_FILTER, BN_CLICKED), 0);
  SendMessageW(handle, WM_COMMAND, MAKEWPARAM(IDC_TIME_FILTER_VALUE, EN_SETFOCUS), 0);
  // EN_SETFOCUS changes nothing, so only EN_CHANGE and BN_CLICKED add an update: two in all.
  EXPECT_EQ(dialog.updates, updates + 2);
  EXPECT_EQ(dialog.exchanges, exchanges);

  // A handler's own result reaches the caller through DWLP_MSGRESULT.
  SendMessageW(handle, kMsgAnswer, 0, 0);
  EXPECT_EQ(GetWindowLongPtrW(handle, DWLP_MSGRESULT), 99);

  // Faults in a dialog handler are reported with the dialog as owner; the dialog stays.
  EXPECT_EQ(SendMessageW(handle, kMsgFault, 0, 0), 0);
  EXPECT_EQ(SendMessageW(handle, kMsgThrow, 0, 0), 0);
  ASSERT_EQ(reports.owners.size(), 2u);
  EXPECT_EQ(reports.owners[0], handle);
  EXPECT_EQ(reports.codes[1], kCppExceptionCode);
  EXPECT_TRUE(IsWindow(handle));
  // Clearing the result first means the next 99 can only come from a fresh answer after the
  // faults.
  SetWindowLongPtrW(handle, DWLP_MSGRESULT, 0);
  SendMessageW(handle, kMsgAnswer, 0, 0);  // and still answers
  EXPECT_EQ(GetWindowLongPtrW(handle, DWLP_MSGRESULT), 99);

  SendMessageW(handle, WM_CLOSE, 0, 0);  // the dialog manager posts IDCANCEL
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(dialogMap().find(handle), nullptr);
  DestroyWindow(ownerHandle);
}

TEST(Layout, CentringOverAParentAndOverTheScreen) {
  TestWindow parent;
  const HWND parentHandle = parent.create(0, L"parent", WS_POPUP, 100, 50, 1000, 600);
  TestWindow child;
  const HWND childHandle = child.create(0, L"child", WS_POPUP, 0, 0, 300, 200, parentHandle);
  centreWindow(childHandle);
  RECT rect{};
  GetWindowRect(childHandle, &rect);
  // Parent at (100, 50), 1000 by 600; child 300 by 200: left 100 + (1000 - 300) / 2 = 450, top 50
  // + (600 - 200) / 2 = 250.
  EXPECT_EQ(rect.left, 450);
  EXPECT_EQ(rect.top, 250);

  // A parent mostly off the screen's left edge would give a negative position: 0 instead.
  MoveWindow(parentHandle, -5000, -5000, 1000, 600, FALSE);
  // Now 5000 + 350 gives a left of -4650 and the top comes to -4800; both are below 0, so both are
  // set to 0.
  centreWindow(childHandle);
  GetWindowRect(childHandle, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);

  DestroyWindow(childHandle);
  DestroyWindow(parentHandle);
}

TEST(Layout, ChildLayoutMovesAndStretchesControlsWithTheDialog) {
  FilterDialog dialog;
  dialog.modeless = true;
  const HWND handle = dialog.createModeless(nullptr);
  ASSERT_NE(handle, nullptr);
  ChildLayout layout;
  layout.capture(handle);
  // Five children, matching the five controls the resource test lists for this template.
  EXPECT_EQ(layout.count(), 5u);

  auto rectOf = [&](int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(handle, id), &rect);
    // Two points convert the screen rectangle into the dialog's client coordinates, where the
    // layout moves its controls.
    MapWindowPoints(nullptr, handle, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  };
  const RECT ok = rectOf(IDOK), value = rectOf(IDC_TIME_FILTER_VALUE);
  RECT window{};
  GetWindowRect(handle, &window);
  // The dialog grows by 120 pixels in width and 40 in height, the offsets the moved controls are
  // checked against.
  MoveWindow(handle, window.left, window.top, window.right - window.left + 120, window.bottom - window.top + 40, FALSE);

  // Space for two moves; EndDeferWindowPos applies them together.
  HDWP positions = BeginDeferWindowPos(2);
  // With these arguments OK moves by the full growth, 120 right and 40 down, and keeps its size;
  // the number box keeps its place and its height and only widens by 120.
  layout.move(positions, IDOK, 1, 1, 0);
  layout.move(positions, IDC_TIME_FILTER_VALUE, 0, 0, 1);
  layout.move(positions, 4242, 1, 1, 1);  // no such control: nothing
  EndDeferWindowPos(positions);

  const RECT movedOk = rectOf(IDOK), movedValue = rectOf(IDC_TIME_FILTER_VALUE);
  EXPECT_EQ(movedOk.left - ok.left, 120);
  EXPECT_EQ(movedOk.top - ok.top, 40);
  EXPECT_EQ(movedOk.right - movedOk.left, ok.right - ok.left);
  EXPECT_EQ(movedOk.bottom - movedOk.top, ok.bottom - ok.top);
  EXPECT_EQ(movedValue.left, value.left);
  EXPECT_EQ(movedValue.top, value.top);
  EXPECT_EQ(movedValue.right - movedValue.left, value.right - value.left + 120);
  EXPECT_EQ(movedValue.bottom - movedValue.top, value.bottom - value.top);
  DestroyWindow(handle);
}

TEST(Layout, OnlyTheFirst128ChildrenAreCaptured) {
  TestWindow parent;
  const HWND handle = parent.create(0, L"many", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300);
  // 140 static children, ids 2000 to 2139, more than the layout can hold.
  for (int i = 0; i < 140; ++i)
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD, i, 0, 5, 5, handle, reinterpret_cast<HMENU>(static_cast<INT_PTR>(2000 + i)),
                    GetModuleHandleW(nullptr), nullptr);
  ChildLayout layout;
  layout.capture(handle);
  // The count stops at kMaxChildren; the children past it are not captured.
  EXPECT_EQ(layout.count(), ChildLayout::kMaxChildren);
  DestroyWindow(handle);
}

TEST(Localisation, ALanguageFileTranslatesAndMirrorsDialogsOnce) {
  testing::TempFolder folder;
  const auto file = folder.write("korvane_lng.ini",
                                 "[general]\r\nrtl=1\r\n[dialog_110]\r\ncaption=Optionen\r\n1005=Nur die letzten....\r\n");
  localisation().load(file.u16string());
  ASSERT_TRUE(localisation().rightToLeft());

  FilterDialog dialog;
  dialog.modeless = true;
  const HWND handle = dialog.createModeless(nullptr);
  ASSERT_NE(handle, nullptr);
  wchar_t text[64] = {};
  GetWindowTextW(handle, text, 64);
  EXPECT_EQ(std::wstring(text), L"Optionen");
  GetDlgItemTextW(handle, IDC_TIME_FILTER, text, 64);
  EXPECT_EQ(std::wstring(text), L"Nur die letzten....");
  GetDlgItemTextW(handle, IDCANCEL, text, 64);
  // Cancel has no key in the file, so it keeps its template text.
  EXPECT_EQ(std::wstring(text), L"Cancel");

  // Both the dialog and its controls carry WS_EX_LAYOUTRTL.
  EXPECT_TRUE(GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  EXPECT_TRUE(GetWindowLongW(GetDlgItem(handle, IDOK), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  // The check box sits at the left of the template: mirrored once, it is now at the right.
  RECT frame{}, box{};
  GetWindowRect(handle, &frame);
  GetWindowRect(GetDlgItem(handle, IDC_TIME_FILTER), &box);
  // Comparing the sums of left and right compares the centres: the box's centre now lies right of
  // the frame's centre.
  EXPECT_GT(box.left + box.right, frame.left + frame.right);
  DestroyWindow(handle);
  // Clearing the language before the second window shows that translation and mirroring come only
  // from the loaded file.
  localisation().reset();

  // Without a language file nothing is translated or mirrored.
  const HWND plain = dialog.createModeless(nullptr);
  GetWindowTextW(plain, text, 64);
  EXPECT_EQ(std::wstring(text), L"Advanced Options");
  EXPECT_FALSE(GetWindowLongW(plain, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
  DestroyWindow(plain);
}

}  // namespace
}  // namespace korvane::ui
