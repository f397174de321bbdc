// The crash report: its text (hex dumps, registers, module), and the dialog opened by a fault in
// a window procedure: Copy Exception, Continue (the program goes on), Terminate, Esc and the
// close box (exit code 1), and no second report while one is open.

#define KORVANE_TEST_COMMANDS 1

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "resource.h"
#include "dialogs/CrashReportDialog.h"
#include "support/Localisation.h"
#include "testlib/ProcessMemory.h"
#include "ui/FaultGuard.h"
#include "ui/Window.h"

namespace korvane::dialogs {
namespace {

constexpr UINT kMsgFault = WM_APP + 11;
constexpr UINT kMsgThrow = WM_APP + 12;
constexpr UINT kMsgAnswer = WM_APP + 13;

class FaultingWindow : public ui::Window {
 public:
  FaultingWindow() { className_ = L"KorvaneCrashReportTest"; }
  LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case kMsgFault:
        provokeFaultForTesting();
        return 5;
      case kMsgThrow:
        throw std::runtime_error("handler failed");
      case kMsgAnswer:
        return 42;
      default:
        return dispatch(message, wParam, lParam);
    }
  }
};

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring hexText(std::uint64_t value, int digits) {
  std::wstring text(static_cast<std::size_t>(digits), L'0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = L"0123456789ABCDEF"[value & 15];
  return text;
}
constexpr int kPointerDigits = sizeof(void*) * 2;

// The visible crash reports of this process.
BOOL CALLBACK collectReport(HWND window, LPARAM parameter) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t caption[64] = {};
  GetWindowTextW(window, caption, 64);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(caption) == L"Exception !")
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(window);
  return TRUE;
}

std::vector<HWND> openReports() {
  std::vector<HWND> found;
  EnumWindows(&collectReport, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits on a helper thread for the report, then runs `act` on it (while the window's thread
// sits in the report's modal loop).
class ReportDriver {
 public:
  explicit ReportDriver(std::function<void(HWND report)> act)
      : thread_([this, act = std::move(act)] {
          const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (std::chrono::steady_clock::now() < deadline) {
            const std::vector<HWND> reports = openReports();
            if (!reports.empty()) {
              found_ = true;
              act(reports.front());
              return;
            }
            Sleep(20);
          }
        }) {}
  ~ReportDriver() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  bool found() const { return found_; }

 private:
  std::atomic<bool> found_{false};
  std::thread thread_;
};

std::wstring controlText(HWND dialog, int id) {
  wchar_t text[4096] = {};
  GetDlgItemTextW(dialog, id, text, 4096);
  return text;
}

std::wstring clipboardText() {
  std::wstring text;
  for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(20);
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

class CrashReport : public ::testing::Test {
 protected:
  void SetUp() override {
    installCrashReporter();
    handle = window.create(0, L"crash test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    if (handle == nullptr) GTEST_SKIP() << "no window can be created (no display): run under xvfb-run";
  }
  void TearDown() override {
    if (handle != nullptr) DestroyWindow(handle);
    ui::setFaultReporter({});
  }
  FaultingWindow window;
  HWND handle = nullptr;
};

TEST(CrashReportText, HexDumpsGroupTheStackByFourAndTheCodeNot) {
  KORVANE_REQUIRE_PROCESS_MEMORY();
  const std::uint8_t bytes[] = {0x00, 0x01, 0xAB, 0xCD, 0xEF, 0x10, 0x7F};
  EXPECT_EQ(hexDump(bytes, 4), L"  00 01 AB CD   EF 10 7F");
  EXPECT_EQ(hexDump(bytes, 0), L"00 01 AB CD EF 10 7F");
  EXPECT_EQ(hexDump({}, 4), L"");

  // 128 bytes of memory: 32 groups; an address that cannot be read gives no text at all.
  std::uint8_t block[kDumpBytes];
  for (std::size_t i = 0; i < sizeof(block); ++i) block[i] = static_cast<std::uint8_t>(i);
  const std::wstring stack = dumpMemoryAt(reinterpret_cast<std::uintptr_t>(block), 4);
  EXPECT_EQ(stack.size(), 2 + 128 * 2 + 127 + 31 * 2u);
  EXPECT_EQ(stack.substr(0, 16), L"  00 01 02 03   ");
  EXPECT_EQ(stack.substr(stack.size() - 2), L"7F");
  EXPECT_EQ(dumpMemoryAt(reinterpret_cast<std::uintptr_t>(block), 0).size(), 128 * 2 + 127u);
  void* const locked = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  EXPECT_EQ(dumpMemoryAt(reinterpret_cast<std::uintptr_t>(locked), 4), L"");
  // A block running into a page that cannot be read is not half shown.
  auto* pages = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 8192, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old = 0;
  VirtualProtect(pages + 4096, 4096, PAGE_NOACCESS, &old);
  EXPECT_EQ(dumpMemoryAt(reinterpret_cast<std::uintptr_t>(pages + 4096 - 64), 0), L"");
  VirtualFree(locked, 0, MEM_RELEASE);
  VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(CrashReportText, LayoutOfTheReport) {
  ui::FaultRecord fault;
  fault.code = EXCEPTION_ACCESS_VIOLATION;
  fault.address = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x401A2B));
  fault.hasContext = true;
#if defined(__x86_64__)
  fault.context.Rax = 1, fault.context.Rbx = 2, fault.context.Rcx = 3, fault.context.Rdx = 4;
  fault.context.Rsi = 5, fault.context.Rdi = 6, fault.context.Rbp = 7, fault.context.Rsp = 8;
  fault.context.Rip = 0x401A2B;
  const std::wstring registers =
      L"RAX=0000000000000001 RBX=0000000000000002 RCX=0000000000000003 RDX=0000000000000004\r\n"
      L"RSI=0000000000000005 RDI=0000000000000006 RBP=0000000000000007 RSP=0000000000000008\r\n"
      L"RIP=0000000000401A2B\r\n";
  const std::wstring address = L"0000000000401A2B";
#else
  fault.context.Eax = 1, fault.context.Ebx = 2, fault.context.Ecx = 3, fault.context.Edx = 4;
  fault.context.Esi = 5, fault.context.Edi = 6, fault.context.Ebp = 7, fault.context.Esp = 8;
  fault.context.Eip = 0x401A2B;
  const std::wstring registers =
      L"EAX=00000001 EBX=00000002 ECX=00000003 EDX=00000004\r\n"
      L"ESI=00000005 EDI=00000006 EBP=00000007 ESP=00000008\r\n"
      L"EIP=00401A2B\r\n";
  const std::wstring address = L"00401A2B";
#endif
  EXPECT_EQ(formatCrashReport(fault, L"korvane.exe", L"  11 22", L"33 44"),
            L"Exception C0000005 at address " + address + L" in module korvane.exe\r\nRegisters: \r\n" + registers +
                L"Stack Data:   11 22\r\nCode Data: 33 44\r\n");

  // A C++ exception has no registers: zeros, no dumps, and what it said.
  ui::FaultRecord thrown;
  thrown.code = ui::kCppExceptionCode;
  thrown.message = "bad row";
  const std::wstring text = crashReportText(thrown);
  EXPECT_EQ(text.rfind(L"Exception E0434B56 at address " + std::wstring(kPointerDigits, L'0') + L" in module {Unknown}\r\n", 0), 0u)
      << narrow(text);
  EXPECT_NE(text.find(L"Stack Data: \r\nCode Data: \r\nMessage: bad row\r\n"), std::wstring::npos) << narrow(text);

  // However long the module name, the report stays within its capacity.
  EXPECT_EQ(formatCrashReport(fault, std::wstring(5000, L'm'), L"", L"").size(), kReportCapacity);
}

TEST(CrashReportText, ModuleOfAnAddress) {
  KORVANE_REQUIRE_PROCESS_MEMORY();
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  void* const page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  struct Case {
    const void* address;
    std::wstring module;
  };
  const Case cases[] = {
      {reinterpret_cast<const void*>(&hexText), L"test_dialogs.exe"},
      {reinterpret_cast<const void*>(kernel), L"kernel32.dll"},  // a module's handle is its base
      {page, L"{Unknown}"},  // private memory belongs to no module
  };
  const auto lower = [](std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
  };
  for (const Case& c : cases) EXPECT_EQ(lower(moduleNameOf(c.address)), lower(c.module));
  VirtualFree(page, 0, MEM_RELEASE);
}

// A fault in a window procedure opens the report; its text names the exception, the address
// and the module; Copy Exception puts exactly that text on the clipboard and leaves nothing
// selected; a second fault meanwhile opens no second report; Continue lets the window go on.
TEST_F(CrashReport, AFaultOpensTheReportAndContinueLetsTheWindowGoOn) {
  KORVANE_REQUIRE_PROCESS_MEMORY();
  struct Seen {
    std::wstring text, clipboard;
    DWORD selectionStart = 1, selectionEnd = 1;
    LRESULT secondFault = -1;
    std::size_t reportsDuringSecondFault = 0;
    std::wstring heading;
  } seen;
  const HWND target = handle;
  ReportDriver driver([&](HWND report) {
    seen.text = controlText(report, IDC_CRASH_REPORT);
    seen.heading = controlText(report, IDC_CRASH_HEADING);
    seen.secondFault = SendMessageW(target, kMsgFault, 0, 0);  // handled by the report's modal loop
    seen.reportsDuringSecondFault = openReports().size();
    SendMessageW(report, WM_COMMAND, MAKEWPARAM(IDC_CRASH_COPY, BN_CLICKED), 0);
    SendDlgItemMessageW(report, IDC_CRASH_REPORT, EM_GETSEL, reinterpret_cast<WPARAM>(&seen.selectionStart),
                        reinterpret_cast<LPARAM>(&seen.selectionEnd));
    seen.clipboard = clipboardText();
    PostMessageW(report, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  const unsigned faultsBefore = ui::faultCount();
  EXPECT_EQ(SendMessageW(handle, kMsgFault, 0, 0), 0);
  driver.join();
  ASSERT_TRUE(driver.found());

  const ui::FaultRecord& fault = ui::lastFault();  // the swallowed second fault, at the same place
  EXPECT_EQ(ui::faultCount() - faultsBefore, 2u);
  const std::wstring expectedStart = L"Exception C0000005 at address " +
                                     hexText(reinterpret_cast<std::uintptr_t>(fault.address), kPointerDigits) +
                                     L" in module test_dialogs.exe\r\nRegisters: \r\n";
  EXPECT_EQ(seen.text.rfind(expectedStart, 0), 0u) << narrow(seen.text);
#if defined(__x86_64__)
  EXPECT_NE(seen.text.find(L"RIP=" + hexText(fault.context.Rip, 16)), std::wstring::npos);
#else
  EXPECT_NE(seen.text.find(L"EIP=" + hexText(fault.context.Eip, 8)), std::wstring::npos);
#endif
  EXPECT_NE(seen.text.find(L"\r\nStack Data:   "), std::wstring::npos);  // readable: a dump grouped by four
  EXPECT_EQ(seen.text.find(L"\r\nCode Data: \r\n"), std::wstring::npos);  // readable: not empty
  EXPECT_EQ(seen.heading, L"The following application error has occurred:");

  EXPECT_EQ(seen.clipboard, seen.text);
  EXPECT_EQ(seen.selectionStart, 0u);
  EXPECT_EQ(seen.selectionEnd, 0u);
  EXPECT_EQ(seen.secondFault, 0);
  EXPECT_EQ(seen.reportsDuringSecondFault, 1u);

  EXPECT_EQ(lastCrashReportAnswer(), IDOK);
  EXPECT_TRUE(openReports().empty());
  EXPECT_EQ(SendMessageW(handle, kMsgAnswer, 0, 0), 42);  // the window still answers
}

TEST_F(CrashReport, AThrownExceptionIsReportedWithItsMessage) {
  std::wstring text;
  ReportDriver driver([&](HWND report) {
    text = controlText(report, IDC_CRASH_REPORT);
    PostMessageW(report, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  EXPECT_EQ(SendMessageW(handle, kMsgThrow, 0, 0), 0);
  driver.join();
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(text.rfind(L"Exception E0434B56 at address ", 0), 0u) << narrow(text);
  EXPECT_NE(text.find(L"Message: handler failed"), std::wstring::npos);
  EXPECT_EQ(SendMessageW(handle, kMsgAnswer, 0, 0), 42);
}

// The report reads the same whatever the language file says, and is never mirrored.
TEST_F(CrashReport, TheReportIsNeitherTranslatedNorMirrored) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring file = std::wstring(folder) + L"korvane-crash-report-test_lng.ini";
  WritePrivateProfileStringW(L"general", L"rtl", L"1", file.c_str());
  WritePrivateProfileStringW(L"dialog_107", L"caption", L"Ausnahme", file.c_str());
  WritePrivateProfileStringW(L"dialog_107", L"1003", L"Folgender Fehler ist aufgetreten:", file.c_str());
  localisation().load(std::u16string(file.begin(), file.end()));
  ASSERT_TRUE(localisation().inUse());

  std::wstring heading, advice;
  LONG_PTR extendedStyle = -1;
  ReportDriver driver([&](HWND report) {  // found under its own caption
    heading = controlText(report, IDC_CRASH_HEADING);
    advice = controlText(report, IDC_CRASH_ADVICE);
    extendedStyle = GetWindowLongPtrW(report, GWL_EXSTYLE);
    PostMessageW(report, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  SendMessageW(handle, kMsgFault, 0, 0);
  driver.join();
  localisation().reset();
  DeleteFileW(file.c_str());
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(heading, L"The following application error has occurred:");
  EXPECT_EQ(advice.rfind(L"If this problem persists, copy the above exception information", 0), 0u);
  EXPECT_EQ(extendedStyle & WS_EX_LAYOUTRTL, 0);
}

// Terminate Application, Esc and the close box all end the process with exit code 1.
TEST(CrashReportDeathTest, TerminateEscAndTheCloseBoxEndTheProcessWithExitCode1) {
  const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) GTEST_SKIP() << "no window can be created (no display): run under xvfb-run";
  DestroyWindow(probe);
  const std::function<void(HWND)> ways[] = {
      [](HWND report) { SendDlgItemMessageW(report, IDCANCEL, BM_CLICK, 0, 0); },
      [](HWND report) { PostMessageW(GetDlgItem(report, IDC_CRASH_REPORT), WM_KEYDOWN, VK_ESCAPE, 0); },
      [](HWND report) { PostMessageW(report, WM_SYSCOMMAND, SC_CLOSE, 0); },
  };
  for (const auto& way : ways) {
    EXPECT_EXIT(
        {
          installCrashReporter();
          FaultingWindow window;
          const HWND handle = window.create(0, L"crash test", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
          // A report that stayed open would hang the test: end with 3 after a while instead.
          ReportDriver driver([&way](HWND report) {
            way(report);
            Sleep(5000);
            ExitProcess(3);
          });
          SendMessageW(handle, kMsgFault, 0, 0);
          driver.join();
          ExitProcess(0);  // not reached when the report ends the process
        },
        ::testing::ExitedWithCode(1), "");
  }
}

}  // namespace
}  // namespace korvane::dialogs
