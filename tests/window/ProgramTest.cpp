// korvane.exe as a user starts it, watched from another process: it loads the demonstration
// installation and counts the rows in its status bar, survives a fault through the crash
// report's Continue, saves its configuration when closed, and ends with status 1 and nothing
// saved after Terminate Application. (The fault comes from a command that only test builds have.)

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "resource.h"
#include "DemoImage.h"
#include "testlib/ProcessMemory.h"
#include "testlib/TestFiles.h"
#include "window/Controls.h"
#include "window/MainWindow.h"

namespace korvane::window {
namespace {

namespace fs = std::filesystem;
using korvane::testing::TempFolder;

// The program built beside this test: <build>/src/app/korvane.exe.
fs::path programFile() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return fs::path(self).parent_path().parent_path().parent_path() / "src" / "app" / "korvane.exe";
}

struct FindContext {
  DWORD process;
  HWND found = nullptr;
  bool wantReport = false;
};

BOOL CALLBACK matchProgramWindow(HWND window, LPARAM parameter) {
  auto* context = reinterpret_cast<FindContext*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != context->process || !IsWindowVisible(window)) return TRUE;
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  const bool isReport = GetDlgItem(window, IDC_CRASH_REPORT) != nullptr && GetDlgItem(window, IDC_CRASH_COPY) != nullptr;
  if ((context->wantReport && isReport) || (!context->wantReport && wcscmp(className, L"Korvane") == 0)) {
    context->found = window;
    return FALSE;
  }
  return TRUE;
}

// The program's main window, or its crash report (the dialog with the report's edit box).
HWND findWindowOf(DWORD process, bool report) {
  FindContext context{process, nullptr, report};
  EnumWindows(matchProgramWindow, reinterpret_cast<LPARAM>(&context));
  return context.found;
}

template <typename Condition>
bool waitFor(Condition condition, int milliseconds) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
  while (static_cast<LONG>(GetTickCount() - end) < 0) {
    if (condition()) return true;
    Sleep(50);
  }
  return condition();
}

// A control's text in another process (WM_GETTEXT is carried across by the system).
std::wstring windowText(HWND window) {
  wchar_t text[8192] = {};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &result);
  return text;
}

// The status bar's first part in another process: the text is fetched into the program's
// own memory and read from there.
std::wstring statusText(HANDLE process, HWND statusBar) {
  void* remote = VirtualAllocEx(process, nullptr, 1024, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (remote == nullptr) return L"<no memory>";
  DWORD_PTR result = 0;
  SendMessageTimeoutW(statusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &result);
  wchar_t text[512] = {};
  SIZE_T read = 0;
  ReadProcessMemory(process, remote, text, sizeof text - sizeof(wchar_t), &read);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(programFile())) GTEST_SKIP() << "no program at " << programFile().string();
    KORVANE_REQUIRE_PROCESS_MEMORY();  // the program's texts are read from its process
    demo::writeDemoImage(folder_.path() / "installation", demo::currentFileTime());
    configuration_ = folder_.path() / "korvane.cfg";
  }
  void TearDown() override {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }

  // Starts the program and waits until its list is loaded.
  void start() {
    std::wstring line = L"\"" + programFile().wstring() + L"\" /source \"" + (folder_.path() / "installation").wstring() +
                        L"\" /cfg \"" + configuration_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_));
    ASSERT_TRUE(waitFor([&] { return (main_ = findWindowOf(process_.dwProcessId, false)) != nullptr; }, 30000));
    statusBar_ = GetDlgItem(main_, kStatusBarId);
    ASSERT_TRUE(waitFor([&] { return statusText(process_.hProcess, statusBar_) == L"131 item(s)"; }, 30000))
        << "status: " << std::string(statusText(process_.hProcess, statusBar_).size(), '?');
  }

  // Provokes a fault in the program and answers its crash report with `button`; answers the
  // report's text.
  std::wstring faultAndAnswer(int button) {
    PostMessageW(main_, WM_COMMAND, kProvokeFaultCommand, 0);
    HWND report = nullptr;
    if (!waitFor([&] { return (report = findWindowOf(process_.dwProcessId, true)) != nullptr; }, 20000)) return L"";
    const std::wstring text = windowText(GetDlgItem(report, IDC_CRASH_REPORT));
    PostMessageW(report, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    return text;
  }

  DWORD exitCode(int milliseconds) {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return 999;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  TempFolder folder_;
  fs::path configuration_;
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  HWND statusBar_ = nullptr;
};

TEST_F(Program, ContinuesAfterAFaultAndSavesItsConfigurationWhenClosed) {
  start();
  const std::wstring report = faultAndAnswer(IDOK);
  EXPECT_EQ(report.rfind(L"Exception C0000005 at address ", 0), 0u);
  EXPECT_NE(report.find(L"korvane.exe"), std::wstring::npos);
  // Still answering, with its rows.
  DWORD_PTR result = 0;
  EXPECT_NE(SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result), 0);
  EXPECT_EQ(statusText(process_.hProcess, statusBar_), L"131 item(s)");

  PostMessageW(main_, WM_CLOSE, 0, 0);
  EXPECT_EQ(exitCode(20000), 0u);
  ASSERT_TRUE(fs::exists(configuration_));
  wchar_t placement[256] = {};
  GetPrivateProfileStringW(L"General", L"WinPos", L"", placement, 256, configuration_.wstring().c_str());
  EXPECT_EQ(std::wstring(placement).rfind(L"2C 00 00 00", 0), 0u);
}

TEST_F(Program, TerminateApplicationEndsWithStatusOneAndSavesNothing) {
  start();
  EXPECT_FALSE(faultAndAnswer(IDCANCEL).empty());
  EXPECT_EQ(exitCode(20000), 1u);
  EXPECT_FALSE(fs::exists(configuration_));
}

// A list view cell in another process: the item record and its text buffer live in the
// program's memory.
std::wstring remoteCellText(HANDLE process, HWND list, int item, int column) {
  constexpr SIZE_T kChars = 1024;
  auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(LVITEMW) + kChars * sizeof(wchar_t),
                                                   MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote == nullptr) return L"";
  LVITEMW record{};
  record.iSubItem = column;
  record.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
  record.cchTextMax = kChars;
  WriteProcessMemory(process, remote, &record, sizeof record, nullptr);
  DWORD_PTR result = 0;
  SendMessageTimeoutW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &result);
  wchar_t text[kChars] = {};
  ReadProcessMemory(process, remote + sizeof(LVITEMW), text, (kChars - 1) * sizeof(wchar_t), nullptr);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  return text;
}

DWORD runAndWait(std::wstring line, const wchar_t* folder = nullptr) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) return 998;
  DWORD code = 999;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

// The running system: a product registered in the user's Uninstall key (imported with the
// system's reg tool, as a fixture) shows up as a row of the live list.
TEST(LiveProgram, ShowsAnInstalledProductFromTheRegistry) {
  if (!fs::exists(programFile())) GTEST_SKIP() << "no program at " << programFile().string();
  KORVANE_REQUIRE_PROCESS_MEMORY();
  TempFolder folder;
  const fs::path fixture = folder.write("fixture.reg",
                                        "Windows Registry Editor Version 5.00\r\n\r\n"
                                        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KorvaneLiveFixture]\r\n"
                                        "\"DisplayName\"=\"Korvane Live Fixture\"\r\n"
                                        "\"DisplayIcon\"=\"C:\\\\Fixture\\\\fixture.exe,0\"\r\n");
  ASSERT_EQ(runAndWait(L"reg import \"" + fixture.wstring() + L"\""), 0u);

  std::wstring line = L"\"" + programFile().wstring() + L"\" /cfg \"" + (folder.path() / "live.cfg").wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  HWND main = nullptr;
  bool found = false;
  if (waitFor([&] { return (main = findWindowOf(process.dwProcessId, false)) != nullptr; }, 30000)) {
    const HWND statusBar = GetDlgItem(main, kStatusBarId);
    const HWND list = GetDlgItem(main, kListId);
    waitFor([&] { return statusText(process.hProcess, statusBar).find(L"item(s)") != std::wstring::npos; }, 60000);
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int item = 0; item < count && !found; ++item)
      found = remoteCellText(process.hProcess, list, item, 1) == L"Software Installation" &&
              remoteCellText(process.hProcess, list, item, 3) == L"C:\\Fixture\\fixture.exe";
    PostMessageW(main, WM_CLOSE, 0, 0);
  }
  if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  runAndWait(L"reg delete \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KorvaneLiveFixture\" /f");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(found);
}

// "/savelangfile" writes the language template beside the program: menus, dialogs but the
// crash report, and the string table; no window opens.
TEST(LiveProgram, WritesTheLanguageTemplate) {
  if (!fs::exists(programFile())) GTEST_SKIP() << "no program at " << programFile().string();
  TempFolder folder;
  const fs::path copy = folder.path() / "korvane.exe";
  fs::copy_file(programFile(), copy);
  ASSERT_EQ(runAndWait(L"\"" + copy.wstring() + L"\" /savelangfile"), 0u);
  const std::wstring file = (folder.path() / "korvane_lng.ini").wstring();
  const auto value = [&](const wchar_t* section, const wchar_t* key) {
    wchar_t text[256] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", text, 256, file.c_str());
    return std::wstring(text);
  };
  EXPECT_EQ(value(L"menu_102", L"40014"), L"&Find");
  EXPECT_EQ(value(L"menu_104", L"40004"), L"&Refresh");
  EXPECT_EQ(value(L"dialog_105", L"caption"), L"Properties");
  EXPECT_EQ(value(L"dialog_107", L"caption"), L"<missing>");
  EXPECT_EQ(value(L"strings", L"4"), L"%d item(s)");
  EXPECT_EQ(value(L"general", L"RTL"), L"0");
}

}  // namespace
}  // namespace korvane::window
