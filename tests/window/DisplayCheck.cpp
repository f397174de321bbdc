// These tests need windows, so Wine needs a display (Xvfb will do): without one every test is
// skipped with a clear message instead of failing.

#include <gtest/gtest.h>
#include <windows.h>

namespace {

class DisplayCheck : public ::testing::Environment {
 public:
  void SetUp() override {
    const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (probe == nullptr) GTEST_SKIP() << "no window can be created (no display): run under xvfb-run";
    DestroyWindow(probe);
  }
};

const auto* const gDisplayCheck = ::testing::AddGlobalTestEnvironment(new DisplayCheck);

}  // namespace
