#pragma once
// Transaction logs: replaying the writes a dirty hive never received, in memory. Two formats
// exist: the old one (Windows XP to 8: a bitmap of dirty 512-byte pages, "DIRT") and the new
// one (Windows 8.1 on: a run of "HvLE" log entries, each guarded by Marvin32 hashes).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::regf {

enum class LogFormat { None, Old, New };

// The format of a transaction log whose base block is intact; None for anything else.
LogFormat transactionLogFormat(Bytes log);

struct RecoveredHive {
  std::vector<std::uint8_t> bytes;         // the hive as Windows would have written it
  std::vector<std::size_t> logsApplied;    // indexes into the logs given, in the order used
};

// Replays the transaction logs of a dirty hive. `logs` holds the bytes of the log files beside
// the hive in the order .LOG, .LOG1, .LOG2 (an absent file is an empty span). New-format logs
// apply as Windows applies them: the log started first (by its base block's sequence number,
// and no earlier than the hive's secondary one), then the next while its first entry follows
// the last one applied; an old-format log applies when it belongs to the same write as the hive.
// A log whose base block, dirty vector or entry hashes are bad, or that is cut short, is left
// out. Nothing when the hive is not dirty or no log applies: the hive is then read as it is.
std::optional<RecoveredHive> replayTransactionLogs(Bytes hive, std::span<const Bytes> logs);

// The suffixes of a hive's logs, in the order replayTransactionLogs takes them.
inline constexpr std::u16string_view transactionLogSuffixes[] = {u".LOG", u".LOG1", u".LOG2"};

// Which of `siblings` (names of the files beside the hive) are its logs: for each suffix in
// order, the index of the name equal to the hive's name plus that suffix ignoring ASCII case
// (the exact spelling wins when several match), or nothing.
std::vector<std::optional<std::size_t>> findTransactionLogs(std::u16string_view hiveName,
                                                            std::span<const std::u16string> siblings);

}  // namespace korvane::formats::regf
