#pragma once
// The classic event log interface: every record of a live log or a saved log file, in the
// order the log holds them, handed to onEventRecord as a view into the read buffer. The records
// in the buffer are walked and checked by the classic-record reader of src/formats/evt, live
// (ReadEventLogW's buffers) and offline alike.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "base/Containers.h"
#include "base/Types.h"
#include "formats/common/ByteView.h"
#include "platform/ClassicEventLog.h"

namespace korvane {

// One record in the published EVENTLOGRECORD layout, as the classic-record reader of
// src/formats/evt checked it; valid only during onEventRecord.
struct EventRecordView {
  formats::ByteView record;         // Length bytes from the record's start
  std::uint32_t recordNumber = 0;
  std::uint32_t eventId = 0;        // with severity and facility bits above the low 16
  std::uint16_t eventType = 0;
  std::uint16_t numStrings = 0;
  std::uint32_t stringOffset = 0;   // 0 when the record's StringOffset points outside its texts
  std::u16string_view sourceName;   // the text after the fixed part (offset 56)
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
  std::u16string sourceName_;  // the current record's, its storage kept across records
};

// Builds the view of the record at the start of `bytes`, its source name kept in `sourceName`;
// false when the bytes do not start with a whole record.
bool viewEventRecord(std::span<const std::uint8_t> bytes, EventRecordView& view, std::u16string& sourceName);

}  // namespace korvane
