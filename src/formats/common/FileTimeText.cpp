#include "formats/common/FileTimeText.h"

#include <charconv>

#include "base/TimeConvert.h"

namespace korvane::formats {
namespace {

// The number with at least `width` digits, zero-padded (as printf's "%0*u"). Digits by hand, not
// printf: korvane-inspect prints two of these times for each of a log's records.
char* zeroPadded(char* out, unsigned value, int width) {
  char digits[10];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (int n = static_cast<int>(end - digits); n < width; ++n) *out++ = '0';
  for (const char* d = digits; d != end; ++d) *out++ = *d;
  return out;
}

}  // namespace

std::string fileTimeIso(FileTime time) {
  const SystemTime t = fileTimeToCalendar(time);
  char text[64];
  char* p = zeroPadded(text, t.year, 4);
  *p++ = '-';
  p = zeroPadded(p, t.month, 2);
  *p++ = '-';
  p = zeroPadded(p, t.day, 2);
  *p++ = 'T';
  p = zeroPadded(p, t.hour, 2);
  *p++ = ':';
  p = zeroPadded(p, t.minute, 2);
  *p++ = ':';
  p = zeroPadded(p, t.second, 2);
  *p++ = '.';
  p = zeroPadded(p, static_cast<unsigned>(time % 10000000), 7);
  *p++ = 'Z';
  return std::string(text, p);
}

}  // namespace korvane::formats
