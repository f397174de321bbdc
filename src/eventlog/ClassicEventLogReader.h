#pragma once
// The classic event log interface: every record of a live log or a saved log file, in the
// order the log holds them, handed to onEventRecord as a view into the read buffer.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/ClassicEventLog.h"
#include "platform/Types.h"
#include "support/Containers.h"

namespace korvane {

// One record in the published EVENTLOGRECORD layout; valid only during onEventRecord.
struct EventRecordView {
  std::span<const std::uint8_t> record;  // Length bytes from the record's start
  std::uint32_t eventId = 0;             // with severity and facility bits above the low 16
  std::uint16_t eventType = 0;
  std::uint16_t numStrings = 0;
  std::u16string_view sourceName;        // the text after the fixed part (offset 56)
  std::span<const std::uint8_t> strings;  // from StringOffset to the end of the record
  FileTime timeGenerated = 0;

  // The insertion strings, as many as numStrings says and the record holds.
  StringList insertionStrings() const;
};

class ClassicEventLogReader {
 public:
  static constexpr std::uint32_t kInitialBufferSize = 65536;

  ClassicEventLogReader() { buffer_.allocate(kInitialBufferSize); }
  virtual ~ClassicEventLogReader() = default;

  std::unique_ptr<platform::ClassicLog> openLive(std::u16string_view logName);
  std::unique_ptr<platform::ClassicLog> openBackup(std::u16string_view path);
  // Every record from the log's start to its end, oldest first.
  void readAll(platform::ClassicLog& log);

  std::uint32_t bufferSize() const { return bufferSize_; }

 protected:
  virtual void onEventRecord(const EventRecordView& view) = 0;

 private:
  std::uint32_t bufferSize_ = kInitialBufferSize;
  ByteBuffer buffer_;
};

// Builds the view of the record at the start of `bytes`; false when it is shorter than the
// fixed part or its length does not fit.
bool viewEventRecord(std::span<const std::uint8_t> bytes, EventRecordView& view);

}  // namespace korvane
