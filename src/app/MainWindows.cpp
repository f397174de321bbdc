// korvane.exe: the Windows program's entry point and message loop.
#ifdef _WIN32

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "app/KeySequence.h"
#include "app/OfflineMode.h"
#include "app/Program.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"

namespace {

using korvane::platform::win32::utf16;

// The special-folder function, bound once at start; the sources ask for it.
using SHGetSpecialFolderPathFn = BOOL(WINAPI*)(HWND, LPWSTR, int, BOOL);
SHGetSpecialFolderPathFn gSpecialFolderPath = nullptr;

bool initialiseCommonControls() {
  const HMODULE library = LoadLibraryW(L"comctl32.dll");
  if (library != nullptr) {
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    const auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControlsEx")));
    if (init != nullptr) {
      INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0xFF};
      const BOOL ok = init(&controls);
      FreeLibrary(library);
      return ok != FALSE;
    }
    FreeLibrary(library);
  }
  InitCommonControls();
  return true;
}

void bindSpecialFolderFunction() {
  const HMODULE shell = LoadLibraryW(L"shell32.dll");
  if (shell != nullptr)
    gSpecialFolderPath =
        reinterpret_cast<SHGetSpecialFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetSpecialFolderPathW")));
}

// Until the list window lands, the interactive mode shows the program's empty frame.
LRESULT CALLBACK frameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND createMainWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = frameProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"Korvane";
  RegisterClassExW(&windowClass);
  return CreateWindowExW(0, L"Korvane", L"Korvane", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 900, 600,
                         nullptr, nullptr, instance, nullptr);
}

int runMessageLoop(HWND mainWindow) {
  korvane::app::KeySequence sequence;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.message == WM_KEYDOWN) {
      const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
      if (sequence.step(static_cast<std::uint32_t>(message.wParam), ctrl, shift, alt)) {
        // The list's gradient rows switch with the main window's list.
      }
    }
    if (IsDialogMessageW(mainWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandText, int) {
  if (!initialiseCommonControls()) {
    MessageBoxW(nullptr, L"Error: Cannot load the common control classes.", L"Error", MB_ICONWARNING);
    return 1;
  }
  bindSpecialFolderFunction();
  CoInitialize(nullptr);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  korvane::platform::install(korvane::platform::win32::makeWin32Platform());
  korvane::CommandLine line;
  line.parse(utf16(commandText));

  const auto options = korvane::app::offlineOptionsOf(line);
  if (!options.source.empty()) {
    std::string error;
    if (!korvane::app::installImagePlatform(options, korvane::platform::current().system->programPath(), error)) {
      MessageBoxW(nullptr, std::wstring(error.begin(), error.end()).c_str(), L"Error", MB_ICONWARNING);
      return 1;
    }
  }

  if (const auto exitCode = korvane::app::runBeforeWindow(line)) return *exitCode;

  const HWND mainWindow = createMainWindow(instance);
  if (mainWindow == nullptr) return 1;
  ShowWindow(mainWindow, SW_SHOW);
  UpdateWindow(mainWindow);
  runMessageLoop(mainWindow);
  CoUninitialize();
  return 0;
}

#endif
