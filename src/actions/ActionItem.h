#pragma once
// What every trace is reduced to: an ActionItem of one of the 22 action types, with one path,
// one more-information text and one time (UTC).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Types.h"

namespace korvane::actions {

enum class ActionType : std::int32_t {
  None = 0,  // a cleared item
  RunExecutable = 1,
  OpenSaveDialogFile = 2,
  OpenFileOrFolder = 3,
  SoftwareInstallation = 4,
  SystemStarted = 5,
  SystemShutdown = 6,
  ResumedFromSleep = 7,
  NetworkConnected = 8,
  NetworkDisconnected = 9,
  SoftwareCrash = 10,
  SoftwareHang = 11,
  BlueScreen = 12,
  UserLogon = 13,
  UserLogoff = 14,
  RestorePointCreated = 15,
  InstallerStarted = 16,
  InstallerEnded = 17,
  ViewFolderInExplorer = 18,
  WirelessConnected = 19,
  WirelessDisconnected = 20,
  Sleep = 21,
  TaskRun = 22,
};
inline constexpr int kActionTypeCount = 22;

// The description the list shows: the display text of string 600 + type ("Run .EXE file" ...).
std::u16string_view actionDescription(std::int32_t type);
// What a row's time means for its type, as timeline tools name it ("timestamp_desc"): "Run
// time" (one of the runs a Prefetch file records), "Key last written" (registry lists), "Event
// generated", "Last run time" (a scheduled task) ...; empty for a type outside 1-22.
std::u16string_view timeMeaning(std::int32_t type);

struct ActionItem {
  static constexpr std::size_t kPathCapacity = 260;       // 259 characters kept
  static constexpr std::size_t kMoreInfoCapacity = 4095;  // 4094 characters kept

  ActionType type = ActionType::None;
  std::u16string path;
  std::u16string moreInfo;
  FileTime time = 0;  // UTC

  void clear() { *this = ActionItem{}; }
  // Bounded copies: longer texts are cut, never refused.
  void setPath(std::u16string_view text);
  void setMoreInfo(std::u16string_view text);
};

}  // namespace korvane::actions
