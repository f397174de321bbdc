// The registry layer over the live registry (run under Wine, whose registry is real).

#include "platform/win32/Win32Registry.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "sources/RegistryLayer.h"

namespace korvane {
namespace {

using platform::RegistryRoot;
// Read-only access, shared by every open below.
constexpr std::uint32_t keyRead = platform::registry_access::read;

// A Platform whose only service is the live registry, so the registry layer below is tested alone.
platform::Platform liveRegistry() {
  platform::Platform platform;
  platform.registry = std::make_shared<platform::win32::Win32Registry>();
  return platform;
}

class Win32RegistryLayer : public ::testing::Test {
 protected:
  platform::ScopedPlatform installed_{liveRegistry()};
};

TEST_F(Win32RegistryLayer, ReadsTheSystemsVersionKey) {
  RegistryKeyPtr key;
  // The path's mixed case expects the open to ignore case. A result of 0 means success.
  ASSERT_EQ(regOpenKey(RegistryRoot::LocalMachine, u"software\\microsoft\\WINDOWS NT\\CurrentVersion", keyRead, key), 0u);
  std::u16string text;
  EXPECT_EQ(regReadString(*key, u"CurrentVersion", text, 260), 0u);
  EXPECT_FALSE(text.empty());
  // The dot sits at index 1, so the major version has a single digit.
  EXPECT_EQ(text.find(u'.'), 1u) << "a version such as 6.1";
  // A limit of one character is too small, so the read returns 234 (ERROR_MORE_DATA) and leaves
  // the text empty.
  EXPECT_EQ(regReadString(*key, u"CurrentVersion", text, 1), 234u);
  EXPECT_TRUE(text.empty());
  // A missing value returns 2 (ERROR_FILE_NOT_FOUND).
  EXPECT_EQ(regReadString(*key, u"NoSuchValue", text, 260), 2u);
  EXPECT_NE(regKeyLastWriteTime(*key), 0u);
  EXPECT_TRUE(regReadStringAt(RegistryRoot::LocalMachine, u"Software\\Microsoft\\Windows NT\\CurrentVersion",
                              u"CurrentVersion", text));

  RegistryKeyPtr missing;
  // This is opened relative to an open key. On failure the output pointer stays null.
  EXPECT_EQ(regOpenKey(*key, u"No\\Such\\Key", keyRead, missing), 2u);
  EXPECT_FALSE(missing);
}

TEST_F(Win32RegistryLayer, EnumeratesUntil259) {
  RegistryKeyPtr key;
  ASSERT_EQ(regOpenKey(RegistryRoot::LocalMachine, u"Software\\Microsoft", keyRead, key), 0u);
  std::u16string name;
  std::uint32_t index = 0;
  std::uint32_t error = 0;
  while ((error = regEnumSubkey(*key, index, name, 256)) == 0) ++index;
  EXPECT_EQ(error, 259u);
  EXPECT_GT(index, 2u);
  EXPECT_EQ(regEnumSubkey(*key, 0, name, 1), 234u);

  std::uint32_t number = 0;
  RegistryKeyPtr select;
  // SYSTEM\Select is read only when it exists, and then Current must be nonzero.
  if (regOpenKey(RegistryRoot::LocalMachine, u"SYSTEM\\Select", keyRead, select) == 0) {
    EXPECT_EQ(regReadDword(*select, u"Current", number), 0u);
    EXPECT_GT(number, 0u);
  }
}

}  // namespace
}  // namespace korvane
