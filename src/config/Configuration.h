#pragma once
// The configuration file: where it lies and what it holds, in which order.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/Settings.h"
#include "config/SettingsStore.h"

namespace korvane::config {

// The program file's path with its extension replaced by ".cfg" (C:\Tools\Korvane.exe gives
// C:\Tools\Korvane.cfg, a.b.exe gives a.b.cfg, a name without a dot gets ".cfg" appended). A
// dot in a folder name is not an extension.
std::u16string configurationFilePath(std::u16string_view programPath);

// The main window's placement as the system's 44-byte record (length, flags, show command,
// minimised and maximised positions, normal rectangle), little-endian; cleared before reading.
using WindowPlacementBytes = std::array<std::uint8_t, 44>;

// The keys of the Settings record, in the file's order (from "ShowGridLines" to
// "QuickFilterShowHide").
void exchangeSettingsRecord(SettingsStore& store, Settings& settings);

// The whole configuration in the store's direction: the Settings record, "WinPos", then what
// `persistLayout` exchanges (the list's "Columns" and "Sort"). In read mode `placement` is
// cleared before "WinPos" is read.
void exchangeConfiguration(SettingsStore& store, Settings& settings, WindowPlacementBytes& placement,
                           const std::function<void(SettingsStore&)>& persistLayout);

// Loads the configuration file at `path` (a missing or unreadable file leaves every default).
void loadConfiguration(std::u16string_view path, Settings& settings, WindowPlacementBytes& placement,
                       const std::function<void(SettingsStore&)>& persistLayout);
// Saves it: the file afterwards holds exactly the keys written now. False when the file could
// not be written (the settings are then lost, and the program says nothing).
bool saveConfiguration(std::u16string_view path, Settings& settings, WindowPlacementBytes& placement,
                       const std::function<void(SettingsStore&)>& persistLayout);

}  // namespace korvane::config
