#pragma once
// The classic view of an EVTX file, read a chunk at a time. Every chunk stands alone (its own
// string and template tables), so chunks are decoded on worker threads, a few ahead of the
// reader, and handed over in file order: the records and their order are those one thread gives,
// and memory holds the header block and the chunks in flight, whatever the size of the file.
//
// A record is decoded whole only when its event identifier is one the reader keeps (keepOnly);
// the others are passed over after their EventID.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ClassicEventLog.h"
#include "platform/FileSystem.h"

namespace korvane::platform::image {

class EvtxClassicLog final : public ClassicLog {
 public:
  // The threads a log is decoded on by default: the processors, at most four.
  static unsigned defaultWorkers();

  // `workers` 0: every chunk is decoded on the reading thread. A log of one chunk always is.
  EvtxClassicLog(std::unique_ptr<ReadableFile> file, std::filesystem::path path, unsigned workers = defaultWorkers());
  ~EvtxClassicLog() override;
  EvtxClassicLog(const EvtxClassicLog&) = delete;
  EvtxClassicLog& operator=(const EvtxClassicLog&) = delete;

  // True when the file starts with the file signature, or a chunk follows the header block.
  bool isEvtx() const { return isEvtx_; }

  void keepOnly(const EventIdSet& ids) override;
  bool next(ClassicEventRecord& record) override;

 private:
  // Chunks are read and decoded a span at a time.
  static constexpr std::uint64_t kChunksPerSpan = 8;

  // The records one span gives, up to the read error that ends the log there if any.
  struct Batch {
    std::vector<ClassicEventRecord> records;
    std::optional<std::uint64_t> failedAt;  // the file offset that could not be read
    bool ready = false;
  };
  struct Decoder;

  void decode(std::uint64_t span, Decoder& decoder, Batch& batch) const;
  void decodeRecords(Decoder& decoder, std::size_t length, Batch& batch) const;
  void work();
  bool takeNextBatch();
  void stopWorkers();

  std::unique_ptr<ReadableFile> file_;
  std::filesystem::path path_;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> headerBlock_;
  bool isEvtx_ = false;
  std::uint64_t slots_ = 0;  // chunk slots after the header block (the last may be cut short)
  std::uint64_t spans_ = 0;  // groups of kChunksPerSpan slots
  std::unique_ptr<EventIdSet> kept_;  // null: every record

  // The reading side.
  unsigned workerCount_ = 0;
  bool started_ = false;
  bool ended_ = false;  // at the end of the file, or past a read error
  Batch current_;
  std::size_t position_ = 0;
  std::uint64_t taken_ = 0;  // batches taken, in span order
  std::unique_ptr<Decoder> inlineDecoder_;

  // Shared with the workers, under mutex_: span i's batch waits in ring_[i % ring_.size()].
  std::mutex mutex_;
  std::condition_variable workToDo_;
  std::condition_variable batchReady_;
  std::vector<Batch> ring_;
  std::uint64_t claimed_ = 0;  // slots handed to workers
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace korvane::platform::image
