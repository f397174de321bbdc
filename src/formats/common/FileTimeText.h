#pragma once
// FILETIME as "YYYY-MM-DDTHH:MM:SS.fffffffZ", the form korvane-inspect prints.

#include <string>

#include "base/Types.h"

namespace korvane::formats {

std::string fileTimeIso(FileTime time);

}  // namespace korvane::formats
