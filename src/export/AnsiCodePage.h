#pragma once
// The ANSI code page of exported files. On Windows it is the system's own. Linux has none: there
// "ANSI" means the locale's encoding (UTF-8 unless the program is told otherwise), or a Windows
// code page chosen for the run, so that no name outside Windows-1252 is lost by default.

#include <string>
#include <string_view>

namespace korvane::exporting {

// The text in the ANSI code page; characters it cannot represent become its default character
// ("?" on Linux).
std::string toAnsiCodePage(std::u16string_view text);
// The name an XML declaration gives that code page ("windows-1252", "Shift_JIS", "UTF-8" ...).
std::string ansiCodePageName();

#ifndef _WIN32
// What "ANSI" writes from now on: "UTF-8" (also "" and the C locale's "ANSI_X3.4-1968", which
// would lose every name outside ASCII), another encoding the system converts to (a locale's
// "ISO-8859-15"), or "CP<n>" for Windows code page n. False, and nothing changed, when the
// system cannot convert to it.
bool setAnsiEncoding(std::string_view name);
// The encoding name for Windows code page `codePage` ("CP1252"); empty for a number that names
// no code page the system converts to.
std::string windowsCodePageEncoding(long codePage);
#endif

}  // namespace korvane::exporting
