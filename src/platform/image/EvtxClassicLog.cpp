#include "platform/image/EvtxClassicLog.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <string>

#include "base/TimeConvert.h"
#include "formats/evtx/ClassicView.h"
#include "formats/evtx/FileHeader.h"
#include "formats/evtx/Reader.h"
#include "platform/image/UnreadableFiles.h"

namespace korvane::platform::image {

namespace evtx = formats::evtx;
using formats::ByteView;

namespace {

// Spans decoded ahead of the reader, per worker.
constexpr std::size_t kAheadPerWorker = 3;

}  // namespace

// What one thread needs to decode chunks: the header block then one chunk, and one event's fields.
struct EvtxClassicLog::Decoder {
  explicit Decoder(const std::vector<std::uint8_t>& headerBlock) : window(headerBlock) {
    window.resize(evtx::kFileHeaderBlockSize + kChunksPerSpan * evtx::kChunkSize);
  }
  std::vector<std::uint8_t> window;
  evtx::EventFields fields;
};

unsigned EvtxClassicLog::defaultWorkers() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

EvtxClassicLog::EvtxClassicLog(std::unique_ptr<ReadableFile> file, std::filesystem::path path, unsigned workers)
    : file_(std::move(file)), path_(std::move(path)), size_(file_->size()) {
  // The file is EVTX by its header block, or by a chunk right after it.
  const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(size_, evtx::kFileHeaderBlockSize + evtx::kChunkSize));
  std::vector<std::uint8_t> start(first);
  if (first == 0 || !file_->readAt(0, std::span(start))) return;
  isEvtx_ = evtx::EvtxReader(ByteView(start.data(), start.size())).isEvtx();
  if (!isEvtx_) return;
  start.resize(evtx::kFileHeaderBlockSize);  // a file shorter than the block has no chunk to read
  headerBlock_ = std::move(start);
  if (size_ > evtx::kFileHeaderBlockSize) slots_ = (size_ - evtx::kFileHeaderBlockSize + evtx::kChunkSize - 1) / evtx::kChunkSize;
  spans_ = (slots_ + kChunksPerSpan - 1) / kChunksPerSpan;
  workerCount_ = spans_ > 1 ? static_cast<unsigned>(std::min<std::uint64_t>(workers, spans_)) : 0;
}

EvtxClassicLog::~EvtxClassicLog() { stopWorkers(); }

void EvtxClassicLog::keepOnly(const EventIdSet& ids) {
  if (!started_) kept_ = std::make_unique<EventIdSet>(ids);
}

void EvtxClassicLog::stopWorkers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  workToDo_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void EvtxClassicLog::decodeRecords(Decoder& decoder, std::size_t length, Batch& batch) const {
  evtx::EvtxReader reader(ByteView(decoder.window.data(), length));
  evtx::EventFields& fields = decoder.fields;
  while (reader.next()) {
    if (kept_) {
      std::uint32_t eventId = 0;
      if (!reader.readEventId(eventId) || !kept_->contains(static_cast<std::uint16_t>(eventId & 0xFFFF))) continue;
    }
    if (!reader.readFields(fields)) continue;  // a damaged record is not an event
    ClassicEventRecord& record = batch.records.emplace_back();
    record.recordNumber = static_cast<std::uint32_t>(reader.record().id);
    record.eventId = evtx::classicEventId(fields);
    record.eventType = evtx::classicEventType(fields);
    record.timeGenerated = kFileTimeOf1970 + FileTime{evtx::unixSeconds(fields.created)} * kTicksPerSecond;
    record.sourceName = fields.sourceName();
    record.strings = fields.stringList(evtx::kMaxClassicStrings);
  }
}

void EvtxClassicLog::decode(std::uint64_t span, Decoder& decoder, Batch& batch) const {
  batch.records.clear();
  batch.failedAt.reset();
  const std::uint64_t first = span * kChunksPerSpan;
  const std::uint64_t end = std::min(first + kChunksPerSpan, slots_);
  auto read = [&](std::uint64_t from, std::uint64_t to) -> std::optional<std::size_t> {
    const std::uint64_t offset = evtx::kFileHeaderBlockSize + from * evtx::kChunkSize;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>((to - from) * evtx::kChunkSize, size_ - offset));
    if (!file_->readAt(offset, std::span(decoder.window.data() + evtx::kFileHeaderBlockSize, length))) return std::nullopt;
    return evtx::kFileHeaderBlockSize + length;
  };
  // The span's chunks lie in the window as in the file, after the header block.
  if (const auto length = read(first, end)) return decodeRecords(decoder, *length, batch);
  // A read error: the chunks before the one that cannot be read still count.
  for (std::uint64_t slot = first; slot < end; ++slot) {
    const auto length = read(slot, slot + 1);
    if (!length) {
      batch.failedAt = evtx::kFileHeaderBlockSize + slot * evtx::kChunkSize;
      return;
    }
    decodeRecords(decoder, *length, batch);
  }
}

void EvtxClassicLog::work() {
  Decoder decoder(headerBlock_);
  Batch batch;
  for (;;) {
    std::uint64_t span = 0;
    {
      std::unique_lock lock(mutex_);
      workToDo_.wait(lock, [&] { return stopping_ || claimed_ >= spans_ || claimed_ < taken_ + ring_.size(); });
      if (stopping_ || claimed_ >= spans_) return;
      span = claimed_++;
    }
    try {
      decode(span, decoder, batch);
    } catch (const std::exception&) {
      // Out of memory on one span: the log ends there, as at a read error.
      batch.records.clear();
      batch.failedAt = evtx::kFileHeaderBlockSize + span * kChunksPerSpan * evtx::kChunkSize;
    }
    {
      std::lock_guard lock(mutex_);
      Batch& waiting = ring_[span % ring_.size()];
      std::swap(waiting.records, batch.records);
      waiting.failedAt = batch.failedAt;
      waiting.ready = true;
    }
    batchReady_.notify_all();
  }
}

bool EvtxClassicLog::takeNextBatch() {
  if (taken_ >= spans_) return false;
  const std::uint64_t span = taken_;
  if (workerCount_ == 0) {
    if (!inlineDecoder_) inlineDecoder_ = std::make_unique<Decoder>(headerBlock_);
    decode(span, *inlineDecoder_, current_);
    ++taken_;
  } else {
    if (!started_) {
      ring_.resize(std::size_t{workerCount_} * kAheadPerWorker);
      for (unsigned i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { work(); });
    }
    {
      std::unique_lock lock(mutex_);
      Batch& waiting = ring_[span % ring_.size()];
      batchReady_.wait(lock, [&] { return waiting.ready; });
      std::swap(current_.records, waiting.records);
      current_.failedAt = waiting.failedAt;
      waiting.ready = false;
      ++taken_;  // the workers may claim one span further
    }
    workToDo_.notify_all();
  }
  started_ = true;
  // The records before a read error are handed over; the log ends after them.
  if (current_.failedAt) {
    noteUnreadable(path_, "read error at offset " + std::to_string(*current_.failedAt));
    ended_ = true;
  }
  return true;
}

bool EvtxClassicLog::next(ClassicEventRecord& record) {
  if (!isEvtx_) return false;
  while (position_ >= current_.records.size()) {
    position_ = 0;
    current_.records.clear();
    if (ended_ || !takeNextBatch()) {
      ended_ = true;
      stopWorkers();
      return false;
    }
  }
  std::swap(record, current_.records[position_++]);
  return true;
}

}  // namespace korvane::platform::image
