#pragma once
// Every user option of the program in one record. A new record holds the defaults, which are
// also what a missing configuration key gives, so a run that reads no file starts from them.

#include <cstdint>
#include <string>

namespace korvane::config {

// The quick filter bar's text and modes.
struct QuickFilterSettings {
  static constexpr std::size_t kTextCapacity = 4096;  // 4095 characters kept
  std::u16string text;
  std::int32_t columnsMode = 1;  // 1 all columns, 2 only visible columns
  std::int32_t findMode = 1;     // modes 1 to 5
  std::int32_t showHide = 1;     // 1 show matching rows, 2 hide them
};

// Flags are stored as 0 and 1; any other number counts as on. Switching a flag makes an "on"
// flag 0 and an "off" flag 1, so a stored 2 also goes off at the first switch.
struct Settings {
  std::int32_t showGridLines = 0;
  std::int32_t showInfoTip = 1;
  std::int32_t showTimeInGMT = 0;
  std::int32_t markOddEvenRows = 0;
  std::int32_t saveFileEncoding = 0;  // 0 Default, 1 ANSI, 2 UTF-16, 3 UTF-8
  std::int32_t lastTimeFilter = 0;
  std::int32_t lastTimeFilterValue = 1;
  std::int32_t lastTimeFilterUnit = 4;  // 1 seconds, 2 minutes, 3 hours, 4 days
  std::int32_t readArchiveFiles = 1;
  std::int32_t useQuickFilter = 0;
  QuickFilterSettings quickFilter;
  std::int32_t rowColourMode = 0;  // 0 or 2000 (gradient rows); never stored
  std::int32_t saveFilterIndex = 0;  // 1-7 after the first save, 0 before
};

inline bool isOn(std::int32_t flag) { return flag != 0; }
inline void toggle(std::int32_t& flag) { flag = isOn(flag) ? 0 : 1; }

}  // namespace korvane::config
