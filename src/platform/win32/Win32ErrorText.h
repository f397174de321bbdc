#pragma once
// The system's message text for an error number, in the user's default language: numbers from
// 2100 up to 2999 are the network messages of netmsg.dll (loaded as a data file), the rest the
// system's own. Shared by the error box and the command-line export's error line.

#include <cstdint>
#include <string>

namespace korvane::platform::win32 {

// The text without its trailing line end; "Unknown Error" when the system has none.
std::u16string systemMessageText(std::uint32_t code);

}  // namespace korvane::platform::win32
