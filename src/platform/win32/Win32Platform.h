#pragma once
// The platform of the Windows program: the running system, through the calls the program has
// always made.

#include "platform/Platform.h"

namespace korvane::platform::win32 {

// The live system's services.
Platform makeWin32Platform();

}  // namespace korvane::platform::win32
