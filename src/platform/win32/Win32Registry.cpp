/*
 * Wraps the registry's key handles. Win32Registry::openKey maps a RegistryRoot to a predefined key
 * and opens a path below it; every key opened, including subkeys opened from it, is a Win32Key
 * that closes its handle when destroyed. Each method returns the Win32 error code unchanged,
 * ERROR_SUCCESS on success, and writes its outputs only when the call succeeds.
 */
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/Win32Text.h"

namespace korvane::platform::win32 {
namespace {

// The longest value name the registry allows, with its terminator.
constexpr DWORD valueNameCapacity = 16384;

// Copying is deleted so each handle has one owner and is closed exactly once.
class Win32Key final : public RegistryKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}
  ~Win32Key() override { RegCloseKey(key_); }
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;

  std::uint32_t openSubkey(std::u16string_view path, std::uint32_t access, std::unique_ptr<RegistryKey>& key) override {
    return open(key_, path, access, key);
  }

  // capacity is in characters including the terminator and becomes the buffer size. The name is
  // cut to the length the call writes back, which excludes the terminator.
  std::uint32_t enumSubkey(std::uint32_t index, std::u16string& name, std::uint32_t capacity) override {
    std::vector<wchar_t> buffer(capacity > 0 ? capacity : 1);
    DWORD length = capacity;
    const LONG error = RegEnumKeyExW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_SUCCESS) name = utf16(std::wstring_view(buffer.data(), length));
    return static_cast<std::uint32_t>(error);
  }

  std::uint32_t enumValue(std::uint32_t index, std::u16string& name) override {
    std::vector<wchar_t> buffer(valueNameCapacity);
    DWORD length = valueNameCapacity;
    const LONG error = RegEnumValueW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_SUCCESS) name = utf16(std::wstring_view(buffer.data(), length));
    return static_cast<std::uint32_t>(error);
  }

  // size is the data buffer's size going in and the value's size coming out. On ERROR_MORE_DATA it
  // becomes the size needed, so the caller can grow data and ask again. type may be null.
  std::uint32_t queryValue(std::u16string_view name, std::uint32_t* type, std::uint8_t* data,
                           std::uint32_t& size) override {
    const std::wstring valueName = wide(name);
    DWORD valueType = 0;
    DWORD valueSize = size;
    const LONG error = RegQueryValueExW(key_, valueName.c_str(), nullptr, &valueType, data, &valueSize);
    if (error == ERROR_SUCCESS || error == ERROR_MORE_DATA) {
      if (type) *type = valueType;
      size = valueSize;
    }
    return static_cast<std::uint32_t>(error);
  }

  std::uint32_t lastWriteTime(FileTime& time) override {
    FILETIME written{};
    const LONG error = RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, &written);
    if (error == ERROR_SUCCESS) time = (static_cast<FileTime>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    return static_cast<std::uint32_t>(error);
  }

  // Shared by openKey, with a predefined root as parent, and openSubkey, with this key's handle as
  // parent. key is replaced only when the open succeeds.
  static std::uint32_t open(HKEY parent, std::u16string_view path, std::uint32_t access,
                            std::unique_ptr<RegistryKey>& key) {
    const std::wstring subkey = wide(path);
    HKEY opened = nullptr;
    const LONG error = RegOpenKeyExW(parent, subkey.c_str(), 0, access, &opened);
    if (error == ERROR_SUCCESS) key = std::make_unique<Win32Key>(opened);
    return static_cast<std::uint32_t>(error);
  }

 private:
  HKEY key_;
};

// A value outside the four listed roots falls back to HKEY_LOCAL_MACHINE.
HKEY predefined(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
  }
  return HKEY_LOCAL_MACHINE;
}

}  // namespace

std::uint32_t Win32Registry::openKey(RegistryRoot root, std::u16string_view path, std::uint32_t access,
                                     std::unique_ptr<RegistryKey>& key) {
  return Win32Key::open(predefined(root), path, access, key);
}

}  // namespace korvane::platform::win32
