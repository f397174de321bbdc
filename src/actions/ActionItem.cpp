/*
 * Maps an action type to its translated description and to what its time means, and stores an
 * item's texts cut to their capacities.
 */
#include "actions/ActionItem.h"

#include "base/StringOps.h"
#include "support/Localisation.h"

namespace korvane::actions {

// The type is an offset from the first action-type string id, so type 3 reads string
// firstActionType + 3.
std::u16string_view actionDescription(std::int32_t type) { return translatedString(string_id::firstActionType + type); }

std::u16string_view timeMeaning(std::int32_t type) {
  switch (static_cast<ActionType>(type)) {
    case ActionType::RunExecutable: return u"Run time";
    // These three share one meaning because each time is a registry key's last write time.
    case ActionType::OpenSaveDialogFile:       // the extension's MRU key
    case ActionType::SoftwareInstallation:     // the program's Uninstall key
    case ActionType::ViewFolderInExplorer:     // the folder's BagMRU node
      return u"Key last written";
    case ActionType::OpenFileOrFolder: return u"Shortcut file modified";
    case ActionType::BlueScreen: return u"Dump file created";
    case ActionType::TaskRun: return u"Last run time";
    case ActionType::SystemStarted:
    case ActionType::SystemShutdown:
    case ActionType::ResumedFromSleep:
    case ActionType::NetworkConnected:
    case ActionType::NetworkDisconnected:
    case ActionType::SoftwareCrash:
    case ActionType::SoftwareHang:
    case ActionType::UserLogon:
    case ActionType::UserLogoff:
    case ActionType::RestorePointCreated:
    case ActionType::InstallerStarted:
    case ActionType::InstallerEnded:
    case ActionType::WirelessConnected:
    case ActionType::WirelessDisconnected:
    case ActionType::Sleep:
      return u"Event generated";
    // None, and any value outside the enumeration, falls through to the empty text.
    case ActionType::None: break;
  }
  return {};
}

// With capacity 260, at most 259 characters are kept; longer text is cut.
void ActionItem::setPath(std::u16string_view text) { copyBounded(path, kPathCapacity, text); }

void ActionItem::setMoreInfo(std::u16string_view text) { copyBounded(moreInfo, kMoreInfoCapacity, text); }

}  // namespace korvane::actions
