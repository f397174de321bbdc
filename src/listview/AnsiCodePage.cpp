/*
 * Converts text to the ANSI code page and names that page. On Windows both follow the system's
 * active code page; elsewhere they are always Windows-1252.
 */
#include "listview/AnsiCodePage.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/Text.h"

namespace korvane::listview {

#ifdef _WIN32

std::string toAnsiCodePage(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // The first call, with no buffer, only asks for the byte count; the second call fills a string
  // of exactly that size.
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

std::string ansiCodePageName() {
  const UINT page = GetACP();
  // These pages have names that differ from "windows-" plus their number. For example, page 1252
  // falls to the default and gives "windows-1252".
  switch (page) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    default: return "windows-" + std::to_string(page);
  }
}

#else

std::string toAnsiCodePage(std::u16string_view text) { return toWindows1252(text); }

std::string ansiCodePageName() { return "windows-1252"; }

#endif

}  // namespace korvane::listview
