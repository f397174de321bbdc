/*
 * Finds the configuration file beside the program and moves the settings, the window placement and
 * the list layout between that file and memory. A single exchange routine serves both directions,
 * so the order and default of each key are written once. Loading opens a ProfileSettingsStore in
 * read mode. Saving first empties the file, then writes every key and reports whether all writes
 * succeeded.
 */
#include "config/Configuration.h"

#include "config/ProfileSettingsStore.h"
#include "support/ProfileFile.h"

namespace korvane::config {

std::u16string configurationFilePath(std::u16string_view programPath) {
  // Only a dot after the last backslash or slash counts: for C:\a.b\tool the dot lies before
  // nameStart, so the result is C:\a.b\tool.cfg.
  const auto separator = programPath.find_last_of(u"\\/");
  const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  const auto dot = programPath.rfind(u'.');
  std::u16string path(programPath);
  if (dot != std::u16string_view::npos && dot >= nameStart) path.resize(dot);
  return path + u".cfg";
}

void exchangeSettingsRecord(SettingsStore& store, Settings& s) {
  // The third argument is the value a read takes when the key is missing; writing ignores it.
  store.exchangeFlag(u"ShowGridLines", s.showGridLines, 0);
  store.exchangeInt(u"SaveFilterIndex", s.saveFilterIndex, 0);
  store.exchangeFlag(u"ShowInfoTip", s.showInfoTip, 1);
  store.exchangeFlag(u"ShowTimeInGMT", s.showTimeInGMT, 0);
  store.exchangeFlag(u"MarkOddEvenRows", s.markOddEvenRows, 0);
  store.exchangeInt(u"SaveFileEncoeding", s.saveFileEncoding, 0);
  store.exchangeFlag(u"LastTimeFilter", s.lastTimeFilter, 0);
  store.exchangeInt(u"LastTimeFilterValue", s.lastTimeFilterValue, 1);
  store.exchangeInt(u"LastTimeFilterUnit", s.lastTimeFilterUnit, 4);
  store.exchangeFlag(u"ReadArchiveFiles", s.readArchiveFiles, 1);
  store.exchangeFlag(u"UseQuickFilter", s.useQuickFilter, 0);
  store.exchangeText(u"QuickFilterString", s.quickFilter.text, u"", QuickFilterSettings::kTextCapacity);
  store.exchangeInt(u"QuickFilterColumnsMode", s.quickFilter.columnsMode, 1);
  store.exchangeInt(u"QuickFilterFindMode", s.quickFilter.findMode, 1);
  store.exchangeInt(u"QuickFilterShowHide", s.quickFilter.showHide, 1);
}

void exchangeConfiguration(SettingsStore& store, Settings& settings, WindowPlacementBytes& placement,
                           const std::function<void(SettingsStore&)>& persistLayout) {
  exchangeSettingsRecord(store, settings);
  // Cleared only when reading, so a missing or shorter WinPos leaves zeros rather than the bytes
  // held before.
  if (!store.isWriting()) placement.fill(0);
  store.exchangeBytes(u"WinPos", placement.data(), placement.size());
  if (persistLayout) persistLayout(store);
}

void loadConfiguration(std::u16string_view path, Settings& settings, WindowPlacementBytes& placement,
                       const std::function<void(SettingsStore&)>& persistLayout) {
  ProfileSettingsStore store(ProfileSettingsStore::Mode::Read, std::u16string(path));
  exchangeConfiguration(store, settings, placement, persistLayout);
}

bool saveConfiguration(std::u16string_view path, Settings& settings, WindowPlacementBytes& placement,
                       const std::function<void(SettingsStore&)>& persistLayout) {
  // Emptied first, so that lines of other sections or older keys do not survive.
  if (!profile::createEmptyFile(path)) return false;
  ProfileSettingsStore store(ProfileSettingsStore::Mode::Write, std::u16string(path));
  exchangeConfiguration(store, settings, placement, persistLayout);
  // Also counts the failed writes of persistLayout, since its exchanges go through the same store.
  return store.allWritesSucceeded();
}

}  // namespace korvane::config
