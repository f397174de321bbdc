#pragma once
// For test programs that need windows: Wine needs a display (Xvfb will do). Included by one
// file of such a program; without a display every test is skipped with a clear message instead
// of failing. The common controls are registered for the tests too.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

namespace korvane::testing {

class DisplayCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) GTEST_SKIP() << "no window can be created (no display): run under xvfb-run";
    DestroyWindow(probe);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
  }
};

inline const auto* const gDisplayCheck = ::testing::AddGlobalTestEnvironment(new DisplayCheck);

}  // namespace korvane::testing

#endif
