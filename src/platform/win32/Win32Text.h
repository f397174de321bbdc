#pragma once
// The one place where UTF-16 text meets the Windows API's wchar_t.

#include <string>
#include <string_view>

namespace korvane::platform::win32 {

inline std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
inline std::u16string utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
inline std::u16string utf16(const wchar_t* text) { return text ? utf16(std::wstring_view(text)) : std::u16string(); }

#ifdef _WIN32
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wchar_t is UTF-16");
// The text itself, NUL-terminated, for a call that only reads it (no copy).
inline const wchar_t* wideChars(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
#endif

}  // namespace korvane::platform::win32
