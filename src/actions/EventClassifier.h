#pragma once
// Which records of the System, Application and Security logs the program lists: a fixed rule
// table over the log, the source name, the low 16 bits of the event identifier and, for the
// System log, the event type.

#include "actions/ActionItem.h"
#include "platform/ClassicEventLog.h"

namespace korvane::actions {

// Fills `item` and answers true when the record is one of the listed system events of the log
// `logKind` (1 System, 2 Application, 3 Security).
bool classifyEvent(const platform::ClassicEventRecord& record, int logKind, ActionItem& item);

// The identifiers (low 16 bits) classifyEvent may list for the log `logKind`: a record of any
// other is never listed.
platform::EventIdSet listedEventIds(int logKind);

}  // namespace korvane::actions
