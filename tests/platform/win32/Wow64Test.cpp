// What a 32-bit process sees on 64-bit Windows (WOW64): System32 redirected to SysWOW64, the real
// one reached through Sysnative, and HKLM\Software split in two views. The shipped program is
// 32-bit and reads the native folder and the 64-bit view (the Task Scheduler's cache) through
// these. Runs in the 32-bit build on a 64-bit system (a 64-bit Wine prefix); skips elsewhere.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"
#include "platform/win32/Win32Platform.h"
#include "platform/win32/Win32Text.h"
#include "support/Paths.h"

namespace korvane {
namespace {

using platform::win32::makeWin32Platform;

bool runsUnderWow64() {
  SYSTEM_INFO native{};
  GetNativeSystemInfo(&native);
  return sizeof(void*) == 4 && native.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

// The machine field of a PE file's header, read through the platform; 0 when unreadable.
unsigned peMachine(std::u16string_view path) {
  const auto file = openForReading(path);
  std::uint8_t dos[64] = {}, pe[6] = {};
  if (!file || !file->readAt(0, dos)) return 0;
  const std::uint32_t peOffset = dos[60] | dos[61] << 8 | dos[62] << 16 | static_cast<std::uint32_t>(dos[63]) << 24;
  if (!file->readAt(peOffset, pe) || pe[0] != 'P' || pe[1] != 'E') return 0;
  return pe[4] | pe[5] << 8;
}

class Wow64Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!runsUnderWow64()) GTEST_SKIP() << "not a 32-bit process on a 64-bit system";
  }
  platform::ScopedPlatform platform_{makeWin32Platform()};
};

TEST_F(Wow64Test, System32IsThe32BitFolderAndSysnativeTheNativeOne) {
  EXPECT_TRUE(platform::current().system->isWow64Process());
  EXPECT_EQ(nativeSystemFolder(), windowsFolder() + u"\\Sysnative");
  EXPECT_TRUE(fileExists(nativeSystemFolder() + u"\\kernel32.dll"));
  EXPECT_EQ(peMachine(systemFolder() + u"\\kernel32.dll"), IMAGE_FILE_MACHINE_I386);
  EXPECT_EQ(peMachine(nativeSystemFolder() + u"\\kernel32.dll"), IMAGE_FILE_MACHINE_AMD64);
}

// A key under HKLM\Software with a different value in each view, made with the system's own calls.
class RegistryViews : public Wow64Test {
 protected:
  static constexpr const wchar_t* kPath = L"Software\\KorvaneWow64Test";
  void SetUp() override {
    Wow64Test::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(writeView(KEY_WOW64_64KEY, L"64-bit"));
    ASSERT_TRUE(writeView(KEY_WOW64_32KEY, L"32-bit"));
  }
  void TearDown() override {
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPath, KEY_WOW64_64KEY, 0);
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kPath, KEY_WOW64_32KEY, 0);
  }
  static bool writeView(REGSAM view, const wchar_t* text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPath, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr)) return false;
    const auto bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    const LONG status = RegSetValueExW(key, L"View", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  // The "View" value as the platform reads it with these access bits.
  static std::u16string viewRead(std::uint32_t access) {
    std::unique_ptr<platform::RegistryKey> key;
    if (platform::current().registry->openKey(platform::RegistryRoot::LocalMachine, u"Software\\KorvaneWow64Test",
                                              access, key))
      return u"(no key)";
    char16_t text[32] = {};
    std::uint32_t size = sizeof text - sizeof(char16_t);
    if (key->queryValue(u"View", nullptr, reinterpret_cast<std::uint8_t*>(text), size)) return u"(no value)";
    return text;
  }
};

TEST_F(RegistryViews, TheDefaultViewIsThe32BitOneAndTheFlagReachesThe64BitOne) {
  EXPECT_EQ(viewRead(platform::registry_access::read), u"32-bit");
  EXPECT_EQ(viewRead(platform::registry_access::read | platform::registry_access::wow64_32Key), u"32-bit");
  EXPECT_EQ(viewRead(platform::registry_access::read | platform::registry_access::wow64_64Key), u"64-bit");
}

}  // namespace
}  // namespace korvane
