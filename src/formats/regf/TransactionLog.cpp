#include "formats/regf/TransactionLog.h"

#include <algorithm>

#include "base/Text.h"
#include "formats/regf/BaseBlock.h"
#include "formats/regf/Marvin32.h"

namespace korvane::formats::regf {
namespace {

constexpr std::size_t sector = 512;
constexpr std::size_t binAlignment = 4096;
constexpr std::size_t logEntryHeaderSize = 40;
// The first hive bin's header keeps a copy of the last-written time.
constexpr std::size_t firstBinTimestampOffset = baseBlockSize + 20;

bool validBinsSize(std::uint32_t size) { return size >= binAlignment && size % binAlignment == 0; }

// A log's base block: intact, of a log file, and written completely.
std::optional<BaseBlock> logBaseBlock(ByteView log) {
  auto base = readBaseBlock(log);
  if (!base || !base->checksumValid || base->primarySequence != base->secondarySequence) return std::nullopt;
  return base;
}

// The hive's base block and as much of its bins as the base block claims and the file holds.
std::vector<std::uint8_t> startImage(ByteView hive, std::size_t binsSize) {
  const std::size_t present = hive.size() > baseBlockSize ? hive.size() - baseBlockSize : 0;
  std::vector<std::uint8_t> image(baseBlockSize + std::min(binsSize, present), 0);
  std::copy_n(hive.data(), std::min(hive.size(), image.size()), image.begin());
  return image;
}

// A damaged base block is replaced by the copy in a log (only its first sector exists there).
void replaceBaseBlock(std::vector<std::uint8_t>& image, ByteView log) {
  std::fill_n(image.begin(), baseBlockSize, 0);
  std::copy_n(log.data(), logBaseBlockSize, image.begin());
}

// The most hive bins data a replay may produce: the hive and its logs hold no more than that,
// so a log claiming more is damaged (and would otherwise make the replay allocate at will).
std::size_t binsLimit(ByteView hive, std::span<const Bytes> logs) {
  std::size_t total = hive.size();
  for (const Bytes log : logs) total += log.size();
  return total;
}

void putU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Marks the recovered base block as a completed write of a primary file.
void finishBaseBlock(std::vector<std::uint8_t>& image, std::uint32_t sequence, std::uint32_t binsSize) {
  putU32(image, 4, sequence);
  putU32(image, 8, sequence);
  putU32(image, 28, file_type::primary);
  putU32(image, 40, binsSize);
  putU32(image, checksumOffset, *baseBlockChecksum(ByteView(image.data(), image.size())));
}

// ---- New format -------------------------------------------------------------------------

struct LogEntry {
  std::uint32_t flags = 0;
  std::uint32_t binsSize = 0;
  ByteView references;  // (offset, size) pairs
  ByteView pages;       // the pages, back to back
};

// The entry at the start of `bytes` when its header, page table and hashes hold.
std::optional<LogEntry> readLogEntry(ByteView bytes, std::uint32_t expectedSequence, std::size_t maxBinsSize) {
  if (!bytes.matches(0, "HvLE") || !bytes.has(0, logEntryHeaderSize)) return std::nullopt;
  const std::uint32_t size = *bytes.u32(4);
  const auto entry = bytes.sub(0, size);
  if (size < sector || size % sector != 0 || !entry) return std::nullopt;
  LogEntry result;
  result.flags = *entry->u32(8);
  const std::uint32_t sequence = *entry->u32(12);
  result.binsSize = *entry->u32(16);
  const std::uint32_t pageCount = *entry->u32(20);
  if (sequence != expectedSequence || !validBinsSize(result.binsSize) || result.binsSize > maxBinsSize ||
      pageCount == 0)
    return std::nullopt;
  if (*entry->u64(32) != marvin32(*entry->sub(0, 32))) return std::nullopt;
  if (*entry->u64(24) != marvin32(entry->from(logEntryHeaderSize))) return std::nullopt;
  if (pageCount > (size - logEntryHeaderSize) / 8) return std::nullopt;
  result.references = *entry->sub(logEntryHeaderSize, std::size_t{pageCount} * 8);
  result.pages = entry->from(logEntryHeaderSize + std::size_t{pageCount} * 8);
  std::size_t total = 0;
  for (std::size_t i = 0; i < pageCount; ++i) {
    const std::uint64_t offset = *result.references.u32(i * 8);
    const std::uint64_t pageSize = *result.references.u32(i * 8 + 4);
    if (offset + pageSize > result.binsSize) return std::nullopt;
    total += pageSize;
    if (total > result.pages.size()) return std::nullopt;
  }
  return result;
}

// One new-format log: its base block's sequence number and the entries that follow it with
// consecutive numbers from that one, up to the first entry that is damaged, cut short or out of
// sequence (older entries may follow as remnants).
struct NewLog {
  std::size_t index = 0;
  std::uint32_t sequence = 0;
  std::vector<LogEntry> entries;
};

NewLog readNewLog(ByteView log, std::size_t index, const BaseBlock& base, std::size_t maxBinsSize) {
  NewLog result{index, base.primarySequence, {}};
  std::uint32_t sequence = base.primarySequence;
  for (std::size_t offset = sector; offset < log.size(); ++sequence) {
    const auto entry = readLogEntry(log.from(offset), sequence, maxBinsSize);
    if (!entry) break;
    result.entries.push_back(*entry);
    offset += *log.u32(offset + 4);
  }
  return result;
}

// Sequence numbers wrap around: `a` comes before `b` when fewer than 2^31 steps lead from a to b.
bool sequenceBefore(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

void applyEntry(std::vector<std::uint8_t>& image, const LogEntry& entry) {
  const std::size_t needed = baseBlockSize + entry.binsSize;
  if (image.size() < needed) image.resize(needed, 0);
  std::size_t pageStart = 0;
  for (std::size_t i = 0; i * 8 < entry.references.size(); ++i) {
    const std::uint32_t offset = *entry.references.u32(i * 8);
    const std::uint32_t size = *entry.references.u32(i * 8 + 4);
    std::copy_n(entry.pages.data() + pageStart, size, image.begin() + baseBlockSize + offset);
    pageStart += size;
  }
}

// Windows starts with the log whose base block carries the earlier sequence number and goes on
// to the other only when that one's first entry follows the last entry applied. A log is used
// only when it was started no earlier than the hive's last completed write; its first entry
// may come later than the hive's secondary sequence number: Windows writes the primary file
// without updating its base block when it switches logs twice before a full write, and the
// entries in between are then gone from both logs (the hive already holds them). With a
// damaged base block in the hive, only the newest log applies, its base block standing in.
std::optional<RecoveredHive> replayNew(ByteView hive, const BaseBlock& hiveBase, std::span<const Bytes> logs) {
  std::vector<NewLog> candidates;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const ByteView log(logs[i]);
    const auto base = logBaseBlock(log);
    if (!base || base->fileType != file_type::newLog) continue;
    if (hiveBase.checksumValid && sequenceBefore(base->primarySequence, hiveBase.secondarySequence)) continue;
    candidates.push_back(readNewLog(log, i, *base, binsLimit(hive, logs)));
  }
  if (candidates.empty()) return std::nullopt;
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const NewLog& a, const NewLog& b) { return sequenceBefore(a.sequence, b.sequence); });
  const bool ownBaseBlock = hiveBase.checksumValid;
  if (!ownBaseBlock) candidates.erase(candidates.begin(), candidates.end() - 1);

  RecoveredHive recovered;
  recovered.bytes = startImage(hive, ownBaseBlock ? hiveBase.hiveBinsSize : hive.size());
  if (!ownBaseBlock) replaceBaseBlock(recovered.bytes, ByteView(logs[candidates.front().index]));
  const LogEntry* last = nullptr;
  std::uint32_t lastSequence = 0;
  for (const NewLog& log : candidates) {
    if (log.entries.empty() || (last && log.sequence != lastSequence + 1)) break;
    for (const LogEntry& entry : log.entries) applyEntry(recovered.bytes, entry);
    last = &log.entries.back();
    lastSequence = log.sequence + static_cast<std::uint32_t>(log.entries.size() - 1);
    recovered.logsApplied.push_back(log.index);
  }
  if (!last) return std::nullopt;
  recovered.bytes.resize(baseBlockSize + last->binsSize, 0);
  const std::uint32_t flags = (*ByteView(recovered.bytes.data(), recovered.bytes.size()).u32(144) & ~1u) |
                              (last->flags & 1u);
  putU32(recovered.bytes, 144, flags);
  finishBaseBlock(recovered.bytes, lastSequence, last->binsSize);
  return recovered;
}

// ---- Old format -------------------------------------------------------------------------

struct DirtyVector {
  ByteView bitmap;      // one bit per 512-byte page of the hive bins
  std::size_t pagesStart = 0;
};

// The dirty vector of an old-format log, when it and all the pages it announces are present.
std::optional<DirtyVector> readDirtyVector(ByteView log, const BaseBlock& base, std::size_t maxBinsSize) {
  if (!validBinsSize(base.hiveBinsSize) || base.hiveBinsSize > maxBinsSize || !log.matches(sector, "DIRT"))
    return std::nullopt;
  DirtyVector vector;
  const std::size_t bitmapSize = base.hiveBinsSize / (sector * 8);
  const auto bitmap = log.sub(sector + 4, bitmapSize);
  if (!bitmap) return std::nullopt;
  vector.bitmap = *bitmap;
  vector.pagesStart = (sector + 4 + bitmapSize + sector - 1) / sector * sector;
  std::size_t pages = 0;
  for (std::size_t i = 0; i < bitmapSize; ++i) pages += static_cast<std::size_t>(__builtin_popcount(bitmap->data()[i]));
  if (!log.has(vector.pagesStart, pages * sector)) return std::nullopt;
  return vector;
}

std::optional<RecoveredHive> replayOld(ByteView hive, const BaseBlock& hiveBase, std::span<const Bytes> logs) {
  // A log belongs to this write when it was written no earlier than the hive's last write
  // (the first bin keeps a copy of that time for when the base block is damaged).
  const FileTime hiveTime =
      hiveBase.checksumValid ? hiveBase.lastWritten : hive.u64(firstBinTimestampOffset).value_or(0);
  std::optional<std::size_t> chosen;
  BaseBlock chosenBase;
  DirtyVector chosenVector;
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const ByteView log(logs[i]);
    const auto base = logBaseBlock(log);
    if (!base || (base->fileType != file_type::oldLog && base->fileType != file_type::veryOldLog)) continue;
    if (base->lastWritten < hiveTime || (chosen && base->lastWritten <= chosenBase.lastWritten)) continue;
    const auto vector = readDirtyVector(log, *base, binsLimit(hive, logs));
    if (!vector) continue;
    chosen = i;
    chosenBase = *base;
    chosenVector = *vector;
  }
  if (!chosen) return std::nullopt;

  const ByteView log(logs[*chosen]);
  RecoveredHive recovered;
  recovered.bytes = startImage(hive, chosenBase.hiveBinsSize);
  recovered.bytes.resize(baseBlockSize + chosenBase.hiveBinsSize, 0);
  if (!hiveBase.checksumValid) replaceBaseBlock(recovered.bytes, log);
  std::size_t page = 0;
  for (std::size_t bit = 0; bit < chosenVector.bitmap.size() * 8; ++bit) {
    if (!((chosenVector.bitmap.data()[bit / 8] >> (bit % 8)) & 1)) continue;
    std::copy_n(log.data() + chosenVector.pagesStart + page * sector, sector,
                recovered.bytes.begin() + baseBlockSize + bit * sector);
    ++page;
  }
  recovered.logsApplied.push_back(*chosen);
  finishBaseBlock(recovered.bytes, chosenBase.primarySequence, chosenBase.hiveBinsSize);
  return recovered;
}

}  // namespace

LogFormat transactionLogFormat(Bytes log) {
  const auto base = logBaseBlock(ByteView(log));
  if (!base) return LogFormat::None;
  if (base->fileType == file_type::newLog) return LogFormat::New;
  if (base->fileType == file_type::oldLog || base->fileType == file_type::veryOldLog) return LogFormat::Old;
  return LogFormat::None;
}

std::optional<RecoveredHive> replayTransactionLogs(Bytes hiveBytes, std::span<const Bytes> logs) {
  const ByteView hive(hiveBytes);
  const auto base = readBaseBlock(hive);
  if (!base || base->fileType != file_type::primary || base->clean()) return std::nullopt;
  if (auto recovered = replayNew(hive, *base, logs)) return recovered;
  return replayOld(hive, *base, logs);
}

std::vector<std::optional<std::size_t>> findTransactionLogs(std::u16string_view hiveName,
                                                            std::span<const std::u16string> siblings) {
  std::vector<std::optional<std::size_t>> found;
  for (const std::u16string_view suffix : transactionLogSuffixes) {
    std::u16string wanted(hiveName);
    wanted += suffix;
    std::optional<std::size_t> match;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i] == wanted) {
        match = i;
        break;
      }
      if (!match && equalsNoCase(siblings[i], wanted)) match = i;
    }
    found.push_back(match);
  }
  return found;
}

}  // namespace korvane::formats::regf
