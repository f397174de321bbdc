#pragma once
// Instants for tests, written as the calendar reads them (UTC).

#include <cstdint>

#include "base/TimeConvert.h"

namespace korvane::testing {

inline FileTime at(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                   std::uint16_t minute, std::uint16_t second = 0) {
  SystemTime t;
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute, t.second = second;
  return *fileTimeOfCalendar(t);
}

}  // namespace korvane::testing
