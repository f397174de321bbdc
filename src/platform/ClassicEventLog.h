#pragma once
// The classic event log interface: each record handed over as the classic view's fields. The
// live side decodes the EVENTLOGRECORD buffers ReadEventLogW fills, the offline side fills the
// record straight from the EVTX and .Evt readers; either way the decoding is src/formats's.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/ByteView.h"
#include "base/Types.h"

namespace korvane::platform {

// What the program uses of one classic record (EVENTLOGRECORD).
struct ClassicEventRecord {
  std::uint32_t recordNumber = 0;
  std::uint32_t eventId = 0;  // with severity, customer and facility bits above the low 16
  std::uint16_t eventType = 0;
  FileTime timeGenerated = 0;  // in whole seconds, as the classic view keeps it
  std::u16string sourceName;
  std::vector<std::u16string> strings;  // the insertion strings
};

// A set of event identifiers' low 16 bits.
class EventIdSet {
 public:
  void add(std::uint16_t id) { bits_[id >> 6] |= std::uint64_t{1} << (id & 63); }
  bool contains(std::uint16_t id) const { return (bits_[id >> 6] >> (id & 63)) & 1; }

 private:
  std::array<std::uint64_t, 1024> bits_{};
};

// An open log (OpenEventLogW / OpenBackupEventLogW); CloseEventLog when destroyed.
class ClassicLog {
 public:
  virtual ~ClassicLog() = default;
  // Before the first next: the reader lists only records whose identifier's low 16 bits are in
  // `ids`, so the log may pass over the others without decoding them (the records it hands over
  // are whole; some others may still come).
  virtual void keepOnly(const EventIdSet& ids) { (void)ids; }
  // The next record, oldest first; false at the end of the log (or when it cannot be read on).
  virtual bool next(ClassicEventRecord& record) = 0;
};

class ClassicEventLog {
 public:
  virtual ~ClassicEventLog() = default;
  // OpenEventLogW on the local computer ("System", "Application", "Security"); null on failure.
  virtual std::unique_ptr<ClassicLog> openLive(std::u16string_view logName) = 0;
  // OpenBackupEventLogW on a saved log file (.evtx, or .evt on older systems); null on failure.
  virtual std::unique_ptr<ClassicLog> openBackup(std::u16string_view path) = 0;
};

// Fills `record` from the EVENTLOGRECORD at the start of `bytes` (a .Evt file's record, or one of
// ReadEventLogW's buffer); false, `record` untouched, when the bytes do not start with a whole
// record.
bool readClassicRecord(formats::ByteView bytes, ClassicEventRecord& record);

}  // namespace korvane::platform
