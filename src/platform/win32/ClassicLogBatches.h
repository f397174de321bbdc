#pragma once
// ReadEventLogW's side of the classic interface: the call fills a buffer with as many whole
// EVENTLOGRECORDs as fit, and this hands them over one at a time, decoded by src/formats/evt.
// Free of Windows headers, so that the buffer rule is tested on every build.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/evt/RecordBuffer.h"
#include "platform/ClassicEventLog.h"

namespace korvane::platform::win32 {

class ClassicLogBatches : public ClassicLog {
 public:
  static constexpr std::uint32_t kInitialBufferSize = 65536;
  // Added to the size a refused record needs, so that its neighbours fit too.
  static constexpr std::uint32_t kGrowthMargin = 20000;

  bool next(ClassicEventRecord& record) final {
    for (;;) {
      // A record that does not check is passed over; a length that cannot be a record's ends the
      // batch: the system never hands either over, and trusting them would walk off the buffer.
      while (batch_ && batch_->next())
        if (readClassicRecord(batch_->record(), record)) return true;
      batch_.reset();
      if (ended_ || !readNextBatch()) return false;
    }
  }

  std::uint32_t bufferSize() const { return static_cast<std::uint32_t>(buffer_.size()); }

 protected:
  // ReadEventLogW(EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ) into `buffer`: true with
  // `bytesRead`; false with `error` (122 with `bytesNeeded` when the next record does not fit,
  // 38 at the end of the log).
  virtual bool readBatch(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead,
                         std::uint32_t& bytesNeeded, std::uint32_t& error) = 0;

 private:
  bool readNextBatch() {
    for (;;) {
      std::uint32_t bytesRead = 0, bytesNeeded = 0, error = 0;
      if (readBatch(buffer_.data(), bufferSize(), bytesRead, bytesNeeded, error)) {
        if (bytesRead == 0) break;  // nothing handed over: asking again would never end
        batch_.emplace(formats::ByteView(buffer_.data(), std::min<std::size_t>(bytesRead, buffer_.size())));
        return true;
      }
      // Grown only when asked for more than it holds, so a wrong answer cannot loop.
      if (error == win_error::insufficientBuffer && bytesNeeded > bufferSize() &&
          bytesNeeded <= 0x7FFFFFFF - kGrowthMargin) {
        buffer_.assign(bytesNeeded + kGrowthMargin, 0);
        continue;
      }
      break;  // the end of the log, or an error: either way nothing more is read
    }
    ended_ = true;
    return false;
  }

  std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kInitialBufferSize);
  std::optional<formats::evt::RecordBuffer> batch_;
  bool ended_ = false;
};

}  // namespace korvane::platform::win32
