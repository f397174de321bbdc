// korvane-inspect evtx FILE [--xml]: one JSON object per record with the fields the classic view
// takes from it, or with --xml the event XML as EvtRender gives it. What had to be skipped is
// summed up in one line on standard error.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/evtx/ClassicView.h"
#include "formats/evtx/Reader.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

const char* kindText(evtx::DamageKind kind) {
  switch (kind) {
    case evtx::DamageKind::damagedSlot: return "damaged chunk";
    case evtx::DamageKind::badChecksum: return "bad checksum";
    case evtx::DamageKind::damagedRecordHeader: return "damaged record header";
    case evtx::DamageKind::damagedRecordXml: return "damaged record";
  }
  return "";
}

constexpr std::size_t kNotesShown = 8;

void printSummary(const char* path, const evtx::EvtxReader& reader, std::uint64_t printed) {
  const evtx::ReaderStats& s = reader.stats();
  if (s.damagedSlots == 0 && s.chunksCutShort == 0 && s.damagedRecords == 0 && s.checksumErrors == 0) return;
  std::string line = "korvane-inspect evtx: " + std::string(path) + ": " + std::to_string(printed) + " records read";
  if (s.damagedRecords) line += "; " + std::to_string(s.damagedRecords) + " damaged records skipped";
  if (s.chunksCutShort) line += "; " + std::to_string(s.chunksCutShort) + " chunks cut short at a damaged record";
  if (s.damagedSlots) line += "; " + std::to_string(s.damagedSlots) + " damaged chunks skipped";
  if (s.checksumErrors) line += "; " + std::to_string(s.checksumErrors) + " chunks with a wrong checksum (read anyway)";
  line += " (";
  bool first = true;
  std::size_t shown = 0;
  for (const evtx::DamageNote& n : reader.damage()) {
    if (++shown > kNotesShown) {
      line += ", ...";
      break;
    }
    char where[96];
    if (n.kind == evtx::DamageKind::damagedRecordXml)
      std::snprintf(where, sizeof where, "%s%s %llu at 0x%llx", first ? "" : ", ", kindText(n.kind),
                    static_cast<unsigned long long>(n.recordId), static_cast<unsigned long long>(n.fileOffset));
    else
      std::snprintf(where, sizeof where, "%s%s at 0x%llx", first ? "" : ", ", kindText(n.kind),
                    static_cast<unsigned long long>(n.fileOffset));
    line += where;
    first = false;
  }
  line += ")\n";
  std::fputs(line.c_str(), stderr);
}

int run(const std::vector<std::string>& args) {
  bool xml = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--xml") xml = true;
    else paths.push_back(arg);
  }
  if (paths.size() != 1) {
    std::fputs("usage: korvane-inspect evtx FILE [--xml]\n", stderr);
    return 1;
  }
  const std::string& path = paths[0];
  const auto file = FileBytes::open(path);
  if (!file) {
    std::fprintf(stderr, "korvane-inspect evtx: cannot open %s\n", path.c_str());
    return 1;
  }
  evtx::EvtxReader reader(ByteView(file->data(), file->size()), true);
  if (!reader.isEvtx()) {
    std::fprintf(stderr, "korvane-inspect evtx: %s is not an EVTX event log (no file or chunk signature)\n",
                 path.c_str());
    return 1;
  }

  std::uint64_t printed = 0;
  std::u16string_view text;
  evtx::EventFields fields;
  Output out;
  while (reader.next()) {
    if (xml) {
      if (!reader.renderXml(text)) continue;
      out << "{\"record_id\":";
      out.number(reader.record().id) << ",\"xml\":";
      out.quoted(text) << "}\n";
    } else {
      if (!reader.readFields(fields)) continue;
      out << "{\"record_id\":";
      out.number(reader.record().id) << ",\"written\":" << jsonTime(reader.record().written);
      out << ",\"created\":" << jsonTime(fields.created) << ",\"provider\":";
      out.quoted(fields.provider) << ",\"source\":";
      out.quoted(fields.sourceName()) << ",\"event_id\":";
      out.number(fields.eventId & 0xFFFF) << ",\"qualifiers\":";
      if (fields.qualifiers) out.number(*fields.qualifiers);
      else out << "null";
      out << ",\"level\":";
      out.number(fields.level) << ",\"event_type\":";
      out.number(evtx::classicEventType(fields)) << ",\"channel\":";
      out.quoted(fields.channel) << ",\"computer\":";
      out.quoted(fields.computer) << ",\"strings\":[";
      bool first = true;
      for (const std::u16string& s : fields.stringList()) {
        if (!first) out << ",";
        first = false;
        out.quoted(s);
      }
      out << "]}\n";
    }
    ++printed;
  }
  out.flush();
  printSummary(path.c_str(), reader, printed);
  return 0;
}

const Registration registration{Command{"evtx", "evtx FILE [--xml]", run}};

}  // namespace
}  // namespace korvane::inspect
