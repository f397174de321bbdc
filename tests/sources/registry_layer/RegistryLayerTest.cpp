/*
 * Tests the registry layer's Win32-style calls over an image registry built from two hives written
 * in SetUp. The user hive holds values of awkward sizes and types under Software\Values and two
 * subkeys under Uninstall; the system hive holds Select\Current and one control set. Results use
 * Windows error numbers: 0 for success, 2 for not found, 234 for more data and 259 for no more
 * items. The fixture keeps the platform installed for the whole test and opens Software\Values
 * once for the tests to share.
 */
#include "sources/RegistryLayer.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/image/ImageRegistry.h"
#include "testlib/writers/HiveWriter.h"
#include "testlib/TestFiles.h"

namespace korvane {
namespace {

using platform::RegistryRoot;
using testing::HiveWriter;
constexpr std::uint32_t keyRead = platform::registry_access::read;

// utf16Bytes appends a two-byte NUL; dropping it stores the text with no terminator.
std::vector<std::uint8_t> utf16NoNul(std::u16string_view text) {
  auto bytes = testing::utf16Bytes(text);
  bytes.resize(bytes.size() - 2);
  return bytes;
}

// The registry layer over an image registry whose hives the test writes.
class RegistryLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    HiveWriter user;
    auto& values = user.root().key(u"Software\\Values");
    values.lastWritten(0x01D2950526B68000);
    // This time is read back by regKeyLastWriteTime in ReadStringAtAndLastWriteTime.
    values.string(u"Exact", std::u16string(8, u'x'))                    // 8 characters and the NUL
        .value(u"NoNul", 1, utf16NoNul(u"12345678"))                    // exactly 8 characters
        .value(u"Odd", 1, {'a', 0, 'b', 0, 'c'})                         // 5 bytes
        .value(u"OneByte", 1, {'z'})
        .value(u"Inner", 1, {'a', 0, 0, 0, 'b', 0, 0, 0})                // "a\0b\0"
        .dword(u"Number", 0x11223344)
        .value(u"Short", 4, {0xAA, 0xBB})
        .qword(u"Wide", 1)
        .string(u"", u"the default");
    auto& uninstall = user.root().key(u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    uninstall.key(u"{0A1B2C3D-LONG-PRODUCT-CODE}");
    uninstall.key(u"App");
    HiveWriter system;
    // Current = 1 lets CurrentControlSet resolve to ControlSet001 in regReadStringAt.
    system.root().key(u"Select").dword(u"Current", 1);
    system.root().key(u"ControlSet001\\Control\\CrashControl").string(u"MinidumpDir", u"%SystemRoot%\\Minidump");
    platform::Platform platform;
    platform.registry = std::make_shared<platform::image::ImageRegistry>(platform::image::RegistryHiveFiles{
        {}, folder_.write("SYSTEM", system.build()), folder_.write("NTUSER.DAT", user.build()), {}});
    // Held in an optional so the platform stays installed until the fixture ends. Being declared
    // after folder_, it is destroyed before the hive files go.
    installed_.emplace(std::move(platform));
    // The mixed-case path still opens, so key lookup ignores case.
    ASSERT_EQ(regOpenKey(RegistryRoot::CurrentUser, u"software\\VALUES", keyRead, values_), 0u);
  }

  testing::TempFolder folder_;
  std::optional<platform::ScopedPlatform> installed_;
  RegistryKeyPtr values_;
};

TEST_F(RegistryLayer, ReadStringKeepsTheBufferRules) {
  struct Case {
    const char16_t* value;
    std::uint32_t capacity;
    std::uint32_t error;
    std::u16string text;
  };
  // Capacity counts characters including the NUL: "Exact" needs 18 bytes, which fit in 9
  // characters but not in 8.
  const Case cases[] = {
      {u"Exact", 9, 0, u"xxxxxxxx"},      // 18 bytes fit in 2 x 9
      {u"Exact", 8, 234, u""},            // the NUL does not fit: too long, empty text
      {u"NoNul", 8, 0, u"12345678"},      // no terminator stored: ended after the bytes
      {u"Odd", 10, 0, u"ab"},             // an odd byte is dropped
      {u"OneByte", 10, 0, u""},           // fewer than two bytes: empty
      {u"Inner", 10, 0, u"a"},            // the text ends at its first NUL
      {u"Number", 10, 0, u"\x3344\x1122"},  // the type is ignored
      {u"", 260, 0, u"the default"},
      {u"missing", 260, 2, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)));
    // Starting from "previous" shows the output is replaced even when the read fails.
    std::u16string text = u"previous";
    EXPECT_EQ(regReadString(*values_, c.value, text, c.capacity), c.error);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(RegistryLayer, ReadDwordAndRawValues) {
  std::uint32_t number = 0;
  // The lower-case name finds "Number", so value names also ignore case.
  EXPECT_EQ(regReadDword(*values_, u"number", number), 0u);
  EXPECT_EQ(number, 0x11223344u);
  number = 0x99999999;
  EXPECT_EQ(regReadDword(*values_, u"Short", number), 0u);
  EXPECT_EQ(number, 0x9999BBAAu);  // two bytes replace the low half only
  number = 7;
  // An 8-byte value does not fit a dword: 234 is returned and the number is left alone.
  EXPECT_EQ(regReadDword(*values_, u"Wide", number), 234u);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(regReadDword(*values_, u"Missing", number), 2u);
  EXPECT_EQ(number, 7u);

  std::uint8_t buffer[16] = {};
  std::uint32_t size = 4;
  EXPECT_EQ(regReadValue(*values_, u"Wide", buffer, size), 234u);
  // Too small a buffer returns 234 and sets size to the 8 bytes needed.
  EXPECT_EQ(size, 8u);
  size = sizeof buffer;
  // With room enough, size reports the bytes written; the qword 1 is little-endian, so its first
  // byte is 1.
  EXPECT_EQ(regReadValue(*values_, u"Wide", buffer, size), 0u);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(buffer[0], 1);
}

TEST_F(RegistryLayer, EnumerationEndsWith259AndLongNamesGive234) {
  RegistryKeyPtr uninstall;
  ASSERT_EQ(regOpenKey(RegistryRoot::CurrentUser, u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", keyRead,
                       uninstall),
            0u);
  std::u16string name;
  EXPECT_EQ(regEnumSubkey(*uninstall, 0, name, 1023), 0u);
  EXPECT_EQ(name, u"App");  // stored sorted by upper-case name: 'A' before '{'
  // The 28-character product code does not fit 10 characters.
  EXPECT_EQ(regEnumSubkey(*uninstall, 1, name, 10), 234u);
  EXPECT_EQ(regEnumSubkey(*uninstall, 1, name, 1023), 0u);
  EXPECT_EQ(name, u"{0A1B2C3D-LONG-PRODUCT-CODE}");
  // Index 2 is past the two subkeys.
  EXPECT_EQ(regEnumSubkey(*uninstall, 2, name, 1023), 259u);

  RegistryKeyPtr product;
  EXPECT_EQ(regOpenKey(*uninstall, u"app", keyRead, product), 0u);
  EXPECT_TRUE(product);
  // A failed open also clears the output key.
  EXPECT_EQ(regOpenKey(*uninstall, u"Missing", keyRead, product), 2u);
  EXPECT_FALSE(product);
}

TEST_F(RegistryLayer, ReadStringAtAndLastWriteTime) {
  std::u16string text;
  EXPECT_TRUE(regReadStringAt(RegistryRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\CrashControl",
                              u"MinidumpDir", text));
  EXPECT_EQ(text, u"%SystemRoot%\\Minidump");
  EXPECT_FALSE(regReadStringAt(RegistryRoot::LocalMachine, u"SYSTEM\\CurrentControlSet\\Control\\Missing",
                               u"MinidumpDir", text));
  // A failed lookup leaves the text empty.
  EXPECT_EQ(text, u"");
  // No hive was written for SOFTWARE, so any path below it gives false.
  EXPECT_FALSE(regReadStringAt(RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft", u"Anything", text));

  EXPECT_EQ(regKeyLastWriteTime(*values_), 0x01D2950526B68000u);
}

}  // namespace
}  // namespace korvane
