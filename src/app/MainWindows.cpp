// korvane.exe: the Windows program's entry point and message loop.
#ifdef _WIN32

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>

#include "app/KeySequence.h"
#include "app/Localisation.h"
#include "app/OfflineMode.h"
#include "app/Program.h"
#include "base/Text.h"
#include "dialogs/CrashReportDialog.h"
#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "resource.h"
#include "ui/Menus.h"
#include "window/MainWindow.h"
#include "window/MessageLoop.h"

namespace {

using korvane::platform::win32::utf16;
using korvane::platform::win32::wide;

// Loads comctl32 at run time to call InitCommonControlsEx. When the library or that export is
// missing, it falls back to InitCommonControls and reports success.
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

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandText, int) {
  if (!initialiseCommonControls()) {
    MessageBoxW(nullptr, L"Error: Cannot load the common control classes.", L"Error", MB_ICONWARNING);
    return 1;
  }
  // COM is initialised before the platform and the window exist, and it is released after the
  // message loop ends.
  CoInitialize(nullptr);
  // Suppresses the critical-error and open-file system dialogs, so a missing drive or file fails
  // the call instead of prompting.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  // The live Windows platform goes in first; an offline option below replaces it with the image
  // platform.
  korvane::platform::install(korvane::platform::win32::makeWin32Platform());
  korvane::CommandLine line;
  line.parse(utf16(commandText));

  const auto options = korvane::app::offlineOptionsOf(line);
  // Every profile ("/user *") or every installation ("/sources"): read pass after pass, with
  // the User and Host columns.
  const bool manyPasses = options.allUsers || !options.sources.empty();
  korvane::actions::CollectionPlan plan;
  if (!options.source.empty() || !options.sources.empty()) {
    std::string error;
    const std::u16string programPath = korvane::platform::current().system->programPath();
    // One installation read once needs only the image platform installed. Several passes need a
    // plan, and building the plan installs a platform as it goes.
    const bool installed = manyPasses ? korvane::app::planOfflineRun(options, programPath, plan, error)
                                      : korvane::app::installImagePlatform(options, programPath, error);
    if (!installed) {
      // The message is UTF-8 (it may quote a path).
      MessageBoxW(nullptr, wide(korvane::fromUtf8(error)).c_str(), L"Error", MB_ICONWARNING);
      return 1;
    }
  }
  korvane::app::ExportSetup setup;
  // Without many passes no plan is set, so the export reads the installed platform once.
  if (manyPasses) setup.plan = &plan;

  // The language template holds the window's menus and every dialog but the crash report.
  korvane::app::setLanguageTemplateResources(
      [](korvane::LanguageFileWriter& writer) { korvane::ui::writeResourceTexts(writer, {IDD_CRASH_REPORT}); });
  // An exit code means an export or the language template ended the run before any window exists.
  if (const auto exitCode = korvane::app::runBeforeWindow(line, setup)) return *exitCode;

  // Installed only for the interactive run.
  korvane::dialogs::installCrashReporter();
  korvane::window::MainWindow window(line, korvane::app::configurationFileOf(options));
  // The list receives the same passes that the export would use.
  if (manyPasses) window.list().setCollectionPlan(plan);
  if (window.create() == nullptr) return 1;
  ShowWindow(window.handle(), window.initialShowCommand());
  UpdateWindow(window.handle());
  const HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
  // The lambda owns its KeySequence by value and is mutable, so the sequence's position lasts from
  // one keystroke to the next inside the message loop.
  const auto keySequence = [sequence = korvane::app::KeySequence()](std::uint32_t key, bool ctrl, bool shift,
                                                                   bool alt) mutable {
    return sequence.step(key, ctrl, shift, alt);
  };
  korvane::window::MessageLoop(window, accelerators, keySequence).run();
  CoUninitialize();
  return 0;
}

#endif
