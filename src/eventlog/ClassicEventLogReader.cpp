#include "eventlog/ClassicEventLogReader.h"

#include <algorithm>
#include <cstring>

#include "platform/Platform.h"
#include "support/Time.h"

namespace korvane {
namespace {

constexpr std::size_t kFixedPart = 56;

std::uint32_t u32At(std::span<const std::uint8_t> b, std::size_t o) {
  return static_cast<std::uint32_t>(b[o]) | (static_cast<std::uint32_t>(b[o + 1]) << 8) |
         (static_cast<std::uint32_t>(b[o + 2]) << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
}
std::uint16_t u16At(std::span<const std::uint8_t> b, std::size_t o) {
  return static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8));
}

// UTF-16 text from `bytes` up to its NUL or its end. The text views the buffer directly when
// it is aligned; otherwise it is copied into `storage`.
std::u16string_view wideText(std::span<const std::uint8_t> bytes, std::u16string& storage) {
  std::size_t chars = 0;
  while ((chars + 1) * 2 <= bytes.size() && (bytes[chars * 2] | bytes[chars * 2 + 1]) != 0) ++chars;
  storage.resize(chars);
  if (chars > 0) std::memcpy(storage.data(), bytes.data(), chars * 2);
  return storage;
}

}  // namespace

StringList EventRecordView::insertionStrings() const {
  StringList list;
  std::size_t at = 0;
  for (std::uint16_t n = 0; n < numStrings && at + 1 < strings.size(); ++n) {
    std::u16string text;
    while (at + 1 < strings.size()) {
      const char16_t c = static_cast<char16_t>(strings[at] | (strings[at + 1] << 8));
      at += 2;
      if (c == 0) break;
      text += c;
    }
    list.add(text);
  }
  return list;
}

bool viewEventRecord(std::span<const std::uint8_t> bytes, EventRecordView& view) {
  if (bytes.size() < kFixedPart) return false;
  const std::uint32_t length = u32At(bytes, 0);
  if (length < kFixedPart || length > bytes.size()) return false;
  view.record = bytes.subspan(0, length);
  view.eventId = u32At(bytes, 20);
  view.eventType = u16At(bytes, 24);
  view.numStrings = u16At(bytes, 26);
  view.timeGenerated = unixTimeToFileTime(u32At(bytes, 12));
  const std::uint32_t stringOffset = u32At(bytes, 36);
  view.strings = stringOffset >= kFixedPart && stringOffset <= length ? view.record.subspan(stringOffset)
                                                                     : std::span<const std::uint8_t>();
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
  std::u16string sourceStorage;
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
    std::span<const std::uint8_t> rest(buffer_.data(), std::min<std::size_t>(bytesRead, bufferSize_));
    while (!rest.empty()) {
      EventRecordView view;
      // A record shorter than its fixed part, or longer than what was read, ends this batch:
      // the system never hands one over, and trusting it would walk off the buffer.
      if (!viewEventRecord(rest, view)) break;
      view.sourceName = wideText(view.record.subspan(kFixedPart), sourceStorage);
      onEventRecord(view);
      rest = rest.subspan(view.record.size());
    }
  }
}

}  // namespace korvane
