// korvane-inspect evtx FILE [--xml]: one JSON object per record with the fields the classic view
// takes from it, or with --xml the event XML as EvtRender gives it. What had to be skipped is
// summed up in one line on standard error.
//
// A file is read a chunk at a time into one buffer (what is not a plain file, such as a pipe, is
// read whole first): touching a fresh page of memory costs more than copying into one already
// touched, and a file cut short meanwhile gives fewer records, never a fault.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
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

// A plain file's chunks, read in order through stdio without its buffer.
class FileChunks final : public evtx::ChunkSource {
 public:
  static std::unique_ptr<FileChunks> open(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::unique_ptr<FileChunks>(new FileChunks(file, size));
  }
  ~FileChunks() override { std::fclose(file_); }
  FileChunks(const FileChunks&) = delete;
  FileChunks& operator=(const FileChunks&) = delete;

  std::uint64_t size() const { return size_; }

  // The first `length` bytes of the file, or fewer if it has fewer; nothing on a read error.
  std::optional<ByteView> start(std::size_t length) { return read(0, length); }

  std::optional<ByteView> chunk(std::uint32_t slot) override {
    const std::uint64_t offset = evtx::kFileHeaderBlockSize + std::uint64_t{slot} * evtx::kChunkSize;
    return read(offset, evtx::kChunkSize);
  }

 private:
  FileChunks(std::FILE* file, std::uint64_t size) : file_(file), size_(size), buffer_(evtx::kChunkSize) {}

  std::optional<ByteView> read(std::uint64_t offset, std::size_t length) {
    if (offset != position_ && !seek(offset)) return std::nullopt;
    const std::size_t got = std::fread(buffer_.data(), 1, length, file_);
    position_ = offset + got;
    if (got < length && std::ferror(file_)) return std::nullopt;
    return ByteView(buffer_.data(), got);  // short at the end of the file
  }
  bool seek(std::uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file_, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
  }

  std::FILE* file_;
  std::uint64_t size_;
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> buffer_;
};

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
  // A plain file a chunk at a time; anything else whole.
  std::unique_ptr<FileChunks> chunks = FileChunks::open(path);
  std::vector<std::uint8_t> headerBlock;
  if (chunks) {
    if (const auto start = chunks->start(evtx::kFileHeaderBlockSize))
      headerBlock.assign(start->data(), start->data() + start->size());
    else
      chunks.reset();
  }
  const std::optional<FileBytes> whole = chunks ? std::nullopt : FileBytes::open(path);
  if (!chunks && !whole) {
    std::fprintf(stderr, "korvane-inspect evtx: cannot open %s\n", path.c_str());
    return 1;
  }
  evtx::EvtxReader reader = chunks ? evtx::EvtxReader(ByteView(headerBlock.data(), headerBlock.size()), chunks->size(),
                                                      *chunks, true)
                                   : evtx::EvtxReader(ByteView(whole->data(), whole->size()), true);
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
  if (const auto at = reader.readFailedAt()) {
    std::fprintf(stderr, "korvane-inspect evtx: %s: read error at offset %llu\n", path.c_str(),
                 static_cast<unsigned long long>(*at));
    return 1;
  }
  return 0;
}

const Registration registration{Command{"evtx", "evtx FILE [--xml]", run}};

}  // namespace
}  // namespace korvane::inspect
