#include "eventlog/ClassicEventLogReader.h"

#include <algorithm>
#include <cstring>

#include "formats/evt/EventLogRecord.h"
#include "formats/evt/RecordBuffer.h"
#include "platform/Platform.h"
#include "support/Time.h"

namespace korvane {
namespace {

namespace evt = formats::evt;

void fillView(formats::ByteView record, const evt::EventLogRecordHeader& header, std::u16string& sourceName,
              EventRecordView& view) {
  view.record = record;
  view.recordNumber = header.recordNumber;
  view.eventId = header.eventId;
  view.eventType = header.eventType;
  view.numStrings = header.numStrings;
  view.stringOffset = header.stringOffset;
  view.timeGenerated = unixTimeToFileTime(header.timeGenerated);
  evt::readSourceName(record, header, sourceName);
  view.sourceName = sourceName;
}

}  // namespace

StringList EventRecordView::insertionStrings() const {
  StringList list;
  for (const auto& text : evt::readInsertionStrings(record, static_cast<std::uint32_t>(record.size()), stringOffset,
                                                    numStrings))
    list.add(text);
  return list;
}

bool viewEventRecord(std::span<const std::uint8_t> bytes, EventRecordView& view, std::u16string& sourceName) {
  const formats::ByteView all(bytes);
  const auto header = evt::readEventLogRecordHeader(all);
  if (!header) return false;
  fillView(*all.sub(0, header->length), *header, sourceName, view);
  return true;
}

std::unique_ptr<platform::ClassicLog> ClassicEventLogReader::openLive(std::u16string_view logName) {
  return platform::current().classicEventLog->openLive(logName);
}

std::unique_ptr<platform::ClassicLog> ClassicEventLogReader::openBackup(std::u16string_view path) {
  return platform::current().classicEventLog->openBackup(path);
}

void ClassicEventLogReader::readAll(platform::ClassicLog& log) {
  std::memset(buffer_.data(), 0, buffer_.capacity());
  for (;;) {
    std::uint32_t bytesRead = 0, bytesNeeded = 0, error = 0;
    if (!log.read(buffer_.data(), bufferSize_, bytesRead, bytesNeeded, error)) {
      if (error == win_error::insufficientBuffer && bytesNeeded > 0 && bytesNeeded <= 0x7FFFFFFF - 20000) {
        bufferSize_ = bytesNeeded + 20000;
        buffer_.allocate(bufferSize_);
        continue;
      }
      return;
    }
    // A record that does not check is passed over; a length that cannot be a record's ends this
    // batch: the system never hands either over, and trusting them would walk off the buffer.
    evt::RecordBuffer records(formats::ByteView(buffer_.data(), std::min<std::size_t>(bytesRead, bufferSize_)));
    while (records.next()) {
      EventRecordView view;
      fillView(records.record(), records.header(), sourceName_, view);
      onEventRecord(view);
    }
  }
}

}  // namespace korvane
