#include "platform/image/ImageEventLogs.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "base/Types.h"
#include "formats/eventxml/EventXmlParser.h"
#include "formats/evt/Reader.h"
#include "formats/evtx/FileHeader.h"
#include "formats/evtx/Reader.h"
#include "platform/image/EvtxClassicLog.h"
#include "platform/image/HostPaths.h"
#include "platform/image/ImageFileSystem.h"
#include "platform/image/UnreadableFiles.h"

namespace korvane::platform::image {
namespace {

namespace fs = std::filesystem;
using formats::ByteView;

constexpr std::uint32_t kErrorInvalidData = 13;
constexpr std::uint32_t kErrorChannelNotFound = 15007;

std::optional<fs::path> childNoCase(const fs::path& folder, std::u16string_view name) {
  if (folder.empty() || name.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path exact = folder / hostPath(name);
  if (fs::is_regular_file(exact, ec)) return exact;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (equalsNoCase(hostName(it->path().filename()), name) && it->is_regular_file(ec)) return it->path();
  }
  return std::nullopt;
}

std::u16string_view lastComponent(std::u16string_view path) {
  const auto slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// An EVTX file read a chunk at a time: its header block and one 64 KiB chunk are in memory, and
// the reader walks them as a file of one chunk. Every chunk stands alone (its own string and
// template tables), so this gives the records of the whole file in the same order, and logs of
// any size read in a 32-bit process.
class EvtxChunks {
 public:
  EvtxChunks(std::unique_ptr<ReadableFile> file, fs::path path)
      : file_(std::move(file)), path_(std::move(path)), size_(file_->size()) {
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kWindow));
    window_.resize(kWindow);
    if (first == 0 || !file_->readAt(0, std::span(window_.data(), first))) return;
    isEvtx_ = formats::evtx::EvtxReader(ByteView(window_.data(), first)).isEvtx();
    nextSlotOffset_ = formats::evtx::kFileHeaderBlockSize;
  }

  bool isEvtx() const { return isEvtx_; }

  // Moves to the next record whose header is whole; false at the end of the file.
  bool next() {
    if (!isEvtx_) return false;
    for (;;) {
      if (reader_ && reader_->next()) return true;
      if (!enterNextChunk()) return false;
    }
  }
  formats::evtx::EvtxReader& reader() { return *reader_; }

 private:
  static constexpr std::size_t kWindow = formats::evtx::kFileHeaderBlockSize + formats::evtx::kChunkSize;

  bool enterNextChunk() {
    reader_.reset();
    if (nextSlotOffset_ == 0 || nextSlotOffset_ >= size_) return false;
    const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(formats::evtx::kChunkSize, size_ - nextSlotOffset_));
    const auto slot = std::span(window_.data() + formats::evtx::kFileHeaderBlockSize, length);
    if (!file_->readAt(nextSlotOffset_, slot)) {
      noteUnreadable(path_, "read error at offset " + std::to_string(nextSlotOffset_));
      nextSlotOffset_ = 0;
      return false;
    }
    nextSlotOffset_ += length;
    reader_.emplace(ByteView(window_.data(), formats::evtx::kFileHeaderBlockSize + length));
    return true;
  }

  std::unique_ptr<ReadableFile> file_;
  fs::path path_;
  std::uint64_t size_;
  std::vector<std::uint8_t> window_;  // the header block, then the current chunk
  bool isEvtx_ = false;
  std::uint64_t nextSlotOffset_ = 0;  // 0: nothing more to read
  std::optional<formats::evtx::EvtxReader> reader_;
};

// An .Evt file is a ring whose records may wrap past the end of the file, so it is read whole.
// Windows XP's event log service kept every log mapped in its own address space, which keeps
// real ones far below this limit.
constexpr std::uint64_t kEvtFileLimit = 1024u << 20;

// An .Evt log: its records are EVENTLOGRECORDs already.
class EvtClassicLog final : public ClassicLog {
 public:
  explicit EvtClassicLog(std::vector<std::uint8_t> file) : file_(std::move(file)), reader_(ByteView(file_.data(), file_.size())) {}
  bool next(ClassicEventRecord& record) override {
    while (reader_.next())
      if (readClassicRecord(reader_.record(), record)) return true;
    return false;
  }

 private:
  std::vector<std::uint8_t> file_;
  formats::evt::EvtReader reader_;
};

// EvtNext + EvtRender over an EVTX file: each event's fields straight from the reader, the Data
// values as the rendered text reads back (blanks collapsed and trimmed, empty ones left out).
class FileXmlQuery final : public XmlEventQuery {
 public:
  explicit FileXmlQuery(EvtxChunks chunks) : chunks_(std::move(chunks)) {}

  bool next(EventXmlRecord& record, std::uint32_t) override {
    record.clear();
    while (chunks_.next()) {
      if (!chunks_.reader().readFields(fields_)) continue;
      record.eventId = static_cast<std::int32_t>(fields_.eventId);
      record.created = fields_.createdText.empty() ? fields_.created : formats::eventxml::parseSystemTime(fields_.createdText);
      const std::size_t count = std::min(fields_.dataNames.size(), fields_.dataValues.size());
      for (std::size_t i = 0; i < count; ++i) {
        std::u16string value = collapsedBlanks(fields_.dataValues[i]);
        if (value.empty()) continue;
        record.dataNames.push_back(fields_.dataNames[i]);
        record.dataValues.push_back(std::move(value));
      }
      return true;
    }
    return false;
  }

 private:
  // Runs of characters up to U+0020 as one blank, none at either end.
  static std::u16string collapsedBlanks(std::u16string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] > u' ') {
        out += text[i++];
        continue;
      }
      while (i < text.size() && text[i] <= u' ') ++i;
      if (!out.empty() && i < text.size()) out += u' ';
    }
    return out;
  }

  EvtxChunks chunks_;
  formats::evtx::EventFields fields_;
};

}  // namespace

EventLogLocation::EventLogLocation(std::shared_ptr<const ImageRoot> root) : root_(std::move(root)) {
  if (!root_) return;
  if (auto logs = root_->resolve(root_->windowsFolder() + u"\\System32\\winevt\\Logs")) logsFolder_ = *logs;
  if (auto config = root_->resolve(root_->windowsFolder() + u"\\System32\\config")) configFolder_ = *config;
}

EventLogLocation::EventLogLocation(fs::path logsFolder, fs::path configFolder)
    : logsFolder_(std::move(logsFolder)), configFolder_(std::move(configFolder)) {}

std::optional<fs::path> EventLogLocation::logsFile(std::u16string_view name) const {
  return childNoCase(logsFolder_, name);
}

std::optional<fs::path> EventLogLocation::configFile(std::u16string_view name) const {
  return childNoCase(configFolder_, name);
}

std::optional<fs::path> EventLogLocation::savedLog(std::u16string_view path) const {
  if (path.empty()) return std::nullopt;
  if (root_) {
    auto file = root_->resolve(path);
    std::error_code ec;
    if (file && fs::is_regular_file(*file, ec)) return file;
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path direct = hostPath(path);
  if (direct.is_absolute() && fs::is_regular_file(direct, ec)) return direct;
  const std::u16string_view name = lastComponent(path);
  if (auto file = logsFile(name)) return file;
  return configFile(name);
}

std::unique_ptr<ClassicLog> openClassicLogFile(const fs::path& file) {
  auto host = openHostFile(file);
  if (!host) return nullptr;
  auto evtx = std::make_unique<EvtxClassicLog>(std::move(host), file);
  if (evtx->isEvtx()) return evtx;
  auto bytes = readEvidenceFile(file, kEvtFileLimit);
  if (!bytes || !formats::evt::EvtReader(ByteView(bytes->data(), bytes->size())).isEvt()) return nullptr;
  return std::make_unique<EvtClassicLog>(std::move(*bytes));
}

std::unique_ptr<ClassicLog> ImageClassicEventLog::openLive(std::u16string_view logName) {
  if (logName.empty() || logName.find_first_of(u"\\/") != std::u16string_view::npos) return nullptr;
  if (auto file = location_.logsFile(std::u16string(logName) + u".evtx")) return openClassicLogFile(*file);
  // Before Vista: the .Evt files of the three standard logs.
  const char16_t* evt = equalsNoCase(logName, u"System")        ? u"SysEvent.Evt"
                        : equalsNoCase(logName, u"Application") ? u"AppEvent.Evt"
                        : equalsNoCase(logName, u"Security")    ? u"SecEvent.Evt"
                                                                : nullptr;
  if (evt == nullptr) return nullptr;
  if (auto file = location_.configFile(evt)) return openClassicLogFile(*file);
  return nullptr;
}

std::unique_ptr<ClassicLog> ImageClassicEventLog::openBackup(std::u16string_view path) {
  const auto file = location_.savedLog(path);
  return file ? openClassicLogFile(*file) : nullptr;
}

std::unique_ptr<XmlEventQuery> ImageXmlEventLog::query(std::u16string_view path, std::uint32_t flags,
                                                       std::uint32_t& error) {
  std::optional<fs::path> file;
  if (flags & evt_query_flags::channelPath) {
    std::u16string name;
    for (char16_t c : path) {
      if (c == u'/') name += u"%4";
      else name += c;
    }
    if (!name.empty() && name.find(u'\\') == std::u16string::npos) file = location_.logsFile(name + u".evtx");
    if (!file) {
      error = kErrorChannelNotFound;
      return nullptr;
    }
  } else if (flags & evt_query_flags::filePath) {
    file = location_.savedLog(path);
    if (!file) {
      error = win_error::fileNotFound;
      return nullptr;
    }
  } else {
    error = win_error::invalidParameter;
    return nullptr;
  }
  auto host = openHostFile(*file);
  std::optional<EvtxChunks> chunks;
  if (host) chunks.emplace(std::move(host), *file);
  if (!chunks || !chunks->isEvtx()) {
    error = kErrorInvalidData;
    return nullptr;
  }
  error = win_error::success;
  return std::make_unique<FileXmlQuery>(std::move(*chunks));
}

}  // namespace korvane::platform::image
