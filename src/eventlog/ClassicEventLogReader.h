#pragma once
// The classic event log interface: every record of a live log or a saved log file, in the order
// the log holds them, handed to onEventRecord as the classic view's fields.

#include <memory>
#include <string_view>

#include "platform/ClassicEventLog.h"

namespace korvane {

class ClassicEventLogReader {
 public:
  virtual ~ClassicEventLogReader() = default;

  std::unique_ptr<platform::ClassicLog> openLive(std::u16string_view logName);
  std::unique_ptr<platform::ClassicLog> openBackup(std::u16string_view path);
  // Every record from the log's start to its end, oldest first.
  void readAll(platform::ClassicLog& log);

 protected:
  virtual void onEventRecord(const platform::ClassicEventRecord& record) = 0;

 private:
  platform::ClassicEventRecord record_;  // its storage kept across records
};

}  // namespace korvane
