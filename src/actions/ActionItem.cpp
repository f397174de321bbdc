#include "actions/ActionItem.h"

#include "support/Localisation.h"
#include "support/StringOps.h"

namespace korvane::actions {

std::u16string_view actionDescription(std::int32_t type) { return translatedString(string_id::firstActionType + type); }

void ActionItem::setPath(std::u16string_view text) { copyBounded(path, kPathCapacity, text); }

void ActionItem::setMoreInfo(std::u16string_view text) { copyBounded(moreInfo, kMoreInfoCapacity, text); }

}  // namespace korvane::actions
