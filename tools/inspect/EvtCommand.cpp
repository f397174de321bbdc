// korvane-inspect evt FILE: one JSON object per record of a classic .Evt log, oldest first, with
// the fields the classic view hands over. What had to be skipped is summed up on standard error.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "base/TimeConvert.h"
#include "formats/common/FileTimeText.h"
#include "formats/evt/EventLogRecord.h"
#include "formats/evt/Reader.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// Classic records store seconds since 1970, and these are turned into FILETIME ticks and printed
// as a quoted ISO time; 0 seconds gives the start of 1970.
std::string secondsText(std::uint32_t seconds) {
  return "\"" + fileTimeIso(kFileTimeOf1970 + seconds * kTicksPerSecond) + "\"";
}

int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect evt FILE\n", stderr);
    return 1;
  }
  const std::string& path = args[0];
  const auto file = FileBytes::open(path);
  if (!file) {
    std::fprintf(stderr, "korvane-inspect evt: cannot open %s\n", path.c_str());
    return 1;
  }
  // The reader works over the whole file in memory, held by FileBytes.
  evt::EvtReader reader(ByteView(file->data(), file->size()));
  if (!reader.isEvt()) {
    std::fprintf(stderr, "korvane-inspect evt: %s is not a classic event log (no LfLe file header)\n", path.c_str());
    return 1;
  }
  // printed and unreadable feed the summary on standard error; records that fail to parse are
  // counted but never stop the loop.
  std::uint64_t printed = 0, unreadable = 0;
  Output out;
  while (reader.next()) {
    const auto r = evt::parseEventLogRecord(reader.record());
    if (!r) {
      ++unreadable;
      continue;
    }
    // The object has the same keys as the evtx command's output, so the two can be compared; level
    // and channel are always null because classic records carry neither.
    out << "{\"record_id\":";
    out.number(r->recordNumber) << ",\"written\":" << secondsText(r->timeWritten);
    out << ",\"created\":" << secondsText(r->timeGenerated) << ",\"provider\":";
    // provider and source both take the record's source name.
    out.quoted(r->sourceName) << ",\"source\":";
    out.quoted(r->sourceName) << ",\"event_id\":";
    // The event ID's low 16 bits are the event ID and the high 16 bits are the qualifiers; for
    // example 0x40000064 gives event_id 100 and qualifiers 16384.
    out.number(r->eventId & 0xFFFF) << ",\"qualifiers\":";
    out.number(r->eventId >> 16) << ",\"level\":null,\"event_type\":";
    out.number(r->eventType) << ",\"channel\":null,\"computer\":";
    out.quoted(r->computerName) << ",\"strings\":[";
    for (std::size_t i = 0; i < r->strings.size(); ++i) {
      if (i) out << ",";
      out.quoted(r->strings[i]);
    }
    out << "]}\n";
    ++printed;
  }
  // Standard output is flushed before the summary is written, so the summary comes after every
  // record.
  out.flush();
  const evt::EvtStats& s = reader.stats();
  // A summary appears only when something was skipped, missing or stale. The exit code stays 0
  // either way, because a damaged log still yields its readable records.
  if (s.damagedStretches || unreadable || !s.endOfFileRecordFound || s.headerStale) {
    std::string summary = "korvane-inspect evt: " + path + ": " + std::to_string(printed) + " records read";
    if (s.headerStale) summary += "; header stale (dirty log), ring taken from the end-of-file record";
    if (!s.endOfFileRecordFound) summary += "; no end-of-file record, read up to the first gap";
    if (s.damagedStretches)
      summary += "; " + std::to_string(s.damagedStretches) + " damaged stretches skipped (" +
                 std::to_string(s.bytesSkipped) + " bytes)";
    if (unreadable) summary += "; " + std::to_string(unreadable) + " records with offsets outside themselves";
    summary += "\n";
    std::fputs(summary.c_str(), stderr);
  }
  return 0;
}

// Hands the evt command, its usage text and run to Registration when the program starts.
const Registration registration{Command{"evt", "evt FILE", run}};

}  // namespace
}  // namespace korvane::inspect
