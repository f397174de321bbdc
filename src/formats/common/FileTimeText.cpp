#include "formats/common/FileTimeText.h"

#include <cstdio>

#include "base/TimeConvert.h"

namespace korvane::formats {

std::string fileTimeIso(FileTime time) {
  const SystemTime t = fileTimeToCalendar(time);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%07uZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, static_cast<unsigned>(time % 10000000));
  return text;
}

}  // namespace korvane::formats
