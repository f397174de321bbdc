#pragma once
// Writes EVTX event logs as Windows Vista and later store them: the file header, 64 KiB chunks
// (with their string and template tables and both checksums) and records of binary XML. Each
// record is a template instance: the chunk's first record of a shape carries the template
// definition inline, later ones refer to it by its offset in the chunk; the values go in as
// substitutions (optional ones where Windows leaves an attribute or element out when it has
// no value). A record that does not fit its chunk starts the next one.
//
//   EvtxEvent e;
//   e.provider = u"EventLog";
//   e.eventId = 6005;
//   e.qualifiers = 0x8000;
//   e.timeCreated = fileTime;
//   e.channel = u"System";
//   e.computer = u"PC";
//   e.eventData = {{u"", EvtxValue::binary({...})}};
//   std::vector<std::uint8_t> bytes = writeEvtx({e});
//
// Tests of the reader write chunks token by token instead (EvtxChunkWriter), damaged or shaped
// as no event would be, and put them in a file with writeEvtxFile.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testlib/writers/Bytes.h"

namespace korvane::testing {

class EvtxChunkWriter;

// A value of a substitution, with its binary XML value type; a binary XML value (0x21) is a
// fragment written in place.
struct EvtxValue {
  enum Type : std::uint8_t {
    Null = 0x00,
    String = 0x01,
    Int8 = 0x03,
    UInt8 = 0x04,
    Int16 = 0x05,
    UInt16 = 0x06,
    Int32 = 0x07,
    UInt32 = 0x08,
    Int64 = 0x09,
    UInt64 = 0x0A,
    Bool = 0x0D,
    Binary = 0x0E,
    Guid = 0x0F,
    FileTime = 0x11,
    SystemTime = 0x12,
    Sid = 0x13,
    HexInt32 = 0x14,
    HexInt64 = 0x15,
    BinXml = 0x21,
    StringArray = 0x81,
  };
  Type type = Null;
  Bytes bytes{};
  std::function<void(EvtxChunkWriter&)> fragment{};

  static EvtxValue null() { return {}; }
  static EvtxValue string(std::u16string_view text);
  static EvtxValue int8(std::int8_t value);
  static EvtxValue uint8(std::uint8_t value);
  static EvtxValue int16(std::int16_t value);
  static EvtxValue uint16(std::uint16_t value);
  static EvtxValue int32(std::int32_t value);
  static EvtxValue uint32(std::uint32_t value);
  static EvtxValue int64(std::int64_t value);
  static EvtxValue uint64(std::uint64_t value);
  static EvtxValue hexInt32(std::uint32_t value);
  static EvtxValue hexInt64(std::uint64_t value);
  static EvtxValue boolean(bool value);
  static EvtxValue binary(Bytes data);
  static EvtxValue guid(std::string_view text);  // "{...}"
  static EvtxValue sid(std::string_view text);   // "S-1-5-18"
  static EvtxValue fileTime(std::uint64_t time);
  static EvtxValue systemTime(std::uint64_t fileTime);  // stored as a SYSTEMTIME
  static EvtxValue stringArray(const std::vector<std::u16string>& items);
  static EvtxValue binXml(std::function<void(EvtxChunkWriter&)> fragment);
};

// One <Data> item of <EventData>; an empty name writes <Data> without a Name attribute.
struct EvtxData {
  std::u16string name;
  EvtxValue value;
};

// An element of <UserData>: attributes as text, and either a value (a substitution) or
// children.
struct EvtxElement {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  std::optional<EvtxValue> value;
  std::vector<EvtxElement> children;
};

struct EvtxEvent {
  std::u16string provider;
  std::string providerGuid;        // "{...}"; empty: none
  std::u16string eventSourceName;  // empty: none
  std::uint16_t eventId = 0;
  std::optional<std::uint16_t> qualifiers;
  std::uint8_t version = 0;
  std::uint8_t level = 4;
  std::uint16_t task = 0;
  std::uint8_t opcode = 0;
  std::uint64_t keywords = 0x8000000000000000ULL;
  std::uint64_t timeCreated = 0;  // UTC FILETIME
  std::uint64_t recordId = 0;     // 0: one more than the previous record's
  std::uint32_t processId = 0;
  std::uint32_t threadId = 0;
  std::u16string channel;
  std::u16string computer;
  std::string userSid;  // "S-1-5-18"; empty: none
  // <EventData> (left out when empty and there is no user data), or <UserData> holding
  // `userData`.
  std::vector<EvtxData> eventData;
  std::optional<EvtxElement> userData;
  std::uint64_t writtenTime = 0;  // the record header's time; 0: timeCreated
};

struct EvtxOptions {
  std::uint16_t minorVersion = 1;  // 3.1; 2 as Windows 10 2004 and later write
  bool dirty = false;
  bool full = false;
  // The chunk count the header states, when it is to be stale (dirty logs); by default the
  // number of chunks written.
  std::optional<std::uint16_t> headerChunkCount;
};

// Where the writer put things, for tests that look at or damage them.
struct EvtxLayout {
  struct Record {
    std::uint64_t id = 0;
    std::uint32_t chunk = 0;
    std::uint32_t offset = 0;  // in the chunk
    std::uint32_t size = 0;
    bool definesTemplate = false;
  };
  std::vector<Record> records;
  std::uint32_t chunks = 0;
};

inline constexpr std::size_t kEvtxHeaderBlockSize = 4096;
inline constexpr std::size_t kEvtxChunkSize = 65536;

// One chunk, written token by token: records, elements, values and template instances. Names
// are stored once per chunk (inline at first use, by offset afterwards, in the string table);
// template definitions likewise (inline in the first instance, in the template table). Element
// and attribute-list sizes and the attributes' more-follow flags are filled in as Windows does.
class EvtxChunkWriter {
 public:
  EvtxChunkWriter();

  // The chunk so far, its 512-byte header included.
  std::size_t size() const { return out_.size(); }
  Bytes& bytes() { return out_.bytes(); }

  // A record whose binary XML `body` writes, padded to 8 bytes. Answers its offset in the chunk.
  std::size_t record(std::uint64_t id, std::uint64_t written, const std::function<void(EvtxChunkWriter&)>& body);

  void fragmentHeader();
  void endOfFragment();
  void openElement(std::u16string_view name, bool hasAttributes, bool dependencyId = true);
  void attribute(std::u16string_view name);
  void closeStart();
  void closeEmpty();
  void endElement();
  void text(std::u16string_view value);
  void substitution(std::uint16_t index, std::uint8_t type, bool optional = false);
  void charRef(std::uint16_t c);
  void entityRef(std::u16string_view name);
  void cdata(std::u16string_view text);
  // A template instance: the definition `key` names is written inline by `definition` at its
  // first use in this chunk and referred to by offset afterwards; then the values. Answers
  // whether the definition was written here.
  bool templateInstance(const std::u16string& key, const std::function<void(EvtxChunkWriter&)>& definition,
                        const std::vector<EvtxValue>& values);

  // The finished 64 KiB chunk with its header, tables and checksums.
  Bytes finish() const;

  std::size_t recordCount() const { return records_; }
  std::uint64_t lastId() const { return lastId_; }
  std::uint32_t lastRecordOffset() const { return lastRecordOffset_; }

 private:
  struct OpenElement {
    std::size_t sizeAt = 0;          // the element's data size
    std::size_t attributesAt = 0;    // the attribute list's size; 0: none
    std::size_t lastAttribute = 0;   // the latest attribute token; 0: none yet
  };
  void writeName(std::u16string_view name);
  void endAttributes();
  void closeElement();

  ByteWriter out_;
  std::map<std::u16string, std::uint32_t> names_;
  std::map<std::u16string, std::uint32_t> templates_;
  std::array<std::uint32_t, 64> stringTable_{};
  std::array<std::uint32_t, 32> templateTable_{};
  std::vector<OpenElement> open_;
  std::size_t records_ = 0;
  std::uint64_t firstId_ = 0;
  std::uint64_t lastId_ = 0;
  std::uint32_t lastRecordOffset_ = 0;
};

// A file of the given chunks, its header stating `headerChunkCount` of them (by default all).
Bytes writeEvtxFile(const std::vector<Bytes>& chunks, const EvtxOptions& options = {}, std::uint64_t nextRecordId = 0);

// The whole file. Throws std::length_error for an event whose record cannot fit a chunk.
Bytes writeEvtx(const std::vector<EvtxEvent>& events, const EvtxOptions& options = {}, EvtxLayout* layout = nullptr);

// The hash Windows stores with every name in a chunk (and buckets its string table by).
std::uint16_t evtxNameHash(std::u16string_view name);

}  // namespace korvane::testing
