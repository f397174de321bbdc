/*
 * Opens classic event logs through the current platform, live by name or saved by path, and hands
 * each record, in log order, to onEventRecord.
 */
#include "eventlog/ClassicEventLogReader.h"

#include "platform/Platform.h"

namespace korvane {

std::unique_ptr<platform::ClassicLog> ClassicEventLogReader::openLive(std::u16string_view logName) {
  return platform::current().classicEventLog->openLive(logName);
}

std::unique_ptr<platform::ClassicLog> ClassicEventLogReader::openBackup(std::u16string_view path) {
  return platform::current().classicEventLog->openBackup(path);
}

// Each next call refills the same record_, so onEventRecord sees its contents only for that one
// call.
void ClassicEventLogReader::readAll(platform::ClassicLog& log) {
  while (log.next(record_)) onEventRecord(record_);
}

}  // namespace korvane
