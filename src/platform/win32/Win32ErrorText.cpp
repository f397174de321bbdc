/*
 * Looks up the system's message for an error number. It uses netmsg.dll's message table for
 * numbers 2100 to 2999 when that library loads, and the system table otherwise, then trims
 * trailing line ends and spaces.
 */
#include "platform/win32/Win32ErrorText.h"

#include <windows.h>

namespace korvane::platform::win32 {

std::u16string systemMessageText(std::uint32_t code) {
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM;
  HMODULE messages = nullptr;
  if (code >= 2100 && code < 3000) {
    messages = LoadLibraryExW(L"netmsg.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // If netmsg.dll does not load, the system's own table is searched instead.
    if (messages != nullptr) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  }
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(flags, messages, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer != nullptr) text.assign(buffer, buffer + length);
  // FormatMessageW allocated this buffer, so it is freed with LocalFree, after the text has been
  // copied out.
  if (buffer != nullptr) LocalFree(buffer);
  if (messages != nullptr) FreeLibrary(messages);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) text.pop_back();
  return text.empty() ? u"Unknown Error" : text;
}

}  // namespace korvane::platform::win32
