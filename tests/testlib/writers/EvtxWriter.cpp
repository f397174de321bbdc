/*
 * Produces EVTX test logs. Each event becomes an element tree whose values are numbered
 * substitutions, and the tree is described as a text key. The chunk writer emits a record holding
 * a template instance for that key, writing the definition inline the first time the key appears
 * in a chunk and only its offset afterwards. EvtxChunkWriter keeps the per-chunk state: the name
 * and template offset maps, the two hash tables, a stack of open elements whose size fields are
 * patched on close, and the record ids, which finish() turns into the 512-byte header with its
 * checksums. writeEvtx fills a chunk until a record would pass 64 KiB, rolls it back, retries in a
 * new chunk, and finally adds the file header.
 */
#include "testlib/writers/EvtxWriter.h"

#include <map>
#include <stdexcept>

#include "base/TimeConvert.h"

namespace korvane::testing {

// ---- Values ----

namespace {

// Stores the value little-endian in exactly sizeof(T) bytes; signed callers cast to the unsigned
// type of the same width first so sign bits do not spread, e.g. int16(-2) gives FE FF.
template <class T>
EvtxValue integer(EvtxValue::Type type, T value) {
  EvtxValue v;
  v.type = type;
  for (std::size_t i = 0; i < sizeof(T); ++i) v.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
  return v;
}

}  // namespace

EvtxValue EvtxValue::string(std::u16string_view text) {
  EvtxValue v;
  v.type = String;
  ByteWriter out;
  out.utf16(text);
  v.bytes = out.take();
  return v;
}
EvtxValue EvtxValue::int8(std::int8_t value) { return integer(Int8, static_cast<std::uint8_t>(value)); }
EvtxValue EvtxValue::uint8(std::uint8_t value) { return integer(UInt8, value); }
EvtxValue EvtxValue::int16(std::int16_t value) { return integer(Int16, static_cast<std::uint16_t>(value)); }
EvtxValue EvtxValue::uint16(std::uint16_t value) { return integer(UInt16, value); }
EvtxValue EvtxValue::int32(std::int32_t value) { return integer(Int32, static_cast<std::uint32_t>(value)); }
EvtxValue EvtxValue::uint32(std::uint32_t value) { return integer(UInt32, value); }
EvtxValue EvtxValue::int64(std::int64_t value) { return integer(Int64, static_cast<std::uint64_t>(value)); }
EvtxValue EvtxValue::uint64(std::uint64_t value) { return integer(UInt64, value); }
EvtxValue EvtxValue::hexInt32(std::uint32_t value) { return integer(HexInt32, value); }
EvtxValue EvtxValue::hexInt64(std::uint64_t value) { return integer(HexInt64, value); }
// A boolean takes four bytes, 1 or 0.
EvtxValue EvtxValue::boolean(bool value) { return integer(Bool, static_cast<std::uint32_t>(value ? 1 : 0)); }
EvtxValue EvtxValue::binary(Bytes data) { return EvtxValue{Binary, std::move(data)}; }
EvtxValue EvtxValue::guid(std::string_view text) {
  const GuidBytes g = guidFromText(text);
  return EvtxValue{Guid, Bytes(g.begin(), g.end())};
}
EvtxValue EvtxValue::sid(std::string_view text) { return EvtxValue{Sid, sidFromText(text)}; }
EvtxValue EvtxValue::fileTime(std::uint64_t time) { return integer(FileTime, time); }
EvtxValue EvtxValue::stringArray(const std::vector<std::u16string>& items) {
  ByteWriter out;
  for (const std::u16string& item : items) out.utf16(item, true);
  return EvtxValue{StringArray, out.take()};
}
// A BinXml value has no bytes of its own; templateInstance runs the fragment in place and patches
// its descriptor's size afterwards.
EvtxValue EvtxValue::binXml(std::function<void(EvtxChunkWriter&)> fragment) {
  EvtxValue v;
  v.type = BinXml;
  v.fragment = std::move(fragment);
  return v;
}
// Eight 16-bit fields in SYSTEMTIME order, 16 bytes in all.
EvtxValue EvtxValue::systemTime(std::uint64_t fileTime) {
  const korvane::SystemTime t = fileTimeToCalendar(fileTime);
  ByteWriter out;
  out.u16(t.year).u16(t.month).u16(t.dayOfWeek).u16(t.day).u16(t.hour).u16(t.minute).u16(t.second).u16(t.milliseconds);
  return EvtxValue{SystemTime, out.take()};
}

// Multiply-and-add over the UTF-16 code units in 32 bits, keeping the low 16 bits; e.g. u"A" gives
// 65, and u"AB" gives 65*65599+66 = 4264001, whose low 16 bits are 4161.
std::uint16_t evtxNameHash(std::u16string_view name) {
  std::uint32_t hash = 0;
  for (const char16_t c : name) hash = hash * 65599u + c;
  return static_cast<std::uint16_t>(hash);
}

namespace {

constexpr std::size_t kChunkHeaderSize = 512;
constexpr std::uint32_t kRecordSignature = 0x00002A2A;

namespace token {
constexpr std::uint8_t endOfFile = 0x00;
constexpr std::uint8_t openStartElement = 0x01;
constexpr std::uint8_t closeStartElement = 0x02;
constexpr std::uint8_t closeEmptyElement = 0x03;
constexpr std::uint8_t endElement = 0x04;
constexpr std::uint8_t value = 0x05;
constexpr std::uint8_t attribute = 0x06;
constexpr std::uint8_t cdata = 0x07;
constexpr std::uint8_t charRef = 0x08;
constexpr std::uint8_t entityRef = 0x09;
constexpr std::uint8_t templateInstance = 0x0C;
constexpr std::uint8_t normalSubstitution = 0x0D;
constexpr std::uint8_t optionalSubstitution = 0x0E;
constexpr std::uint8_t fragmentHeader = 0x0F;
constexpr std::uint8_t hasMore = 0x40;
}  // namespace token

// ---- Templates: an element tree whose values are text or substitutions ----

struct Content {
  // Literal text when substitution is negative; otherwise the index into the instance's values,
  // with type as written in the substitution token.
  std::u16string text;  // when `substitution` < 0
  int substitution = -1;
  bool optional = false;
  std::uint8_t type = EvtxValue::String;
};

struct TemplateElement {
  std::u16string name;
  std::vector<std::pair<std::u16string, Content>> attributes;
  std::optional<Content> content;
  std::vector<TemplateElement> children;
};

// An event as a template and its substitution values.
struct Instance {
  TemplateElement root;
  std::vector<EvtxValue> values;
};

// Indices follow call order: the n-th substitute call gets index n and its value lands at
// values[n], keeping tree and value list in step.
class InstanceBuilder {
 public:
  Content substitute(EvtxValue value, bool optional) {
    Content c;
    c.substitution = static_cast<int>(values_.size());
    c.optional = optional;
    // A Null value still needs a declared type, so String is used unless the caller overrides
    // c.type afterwards, as instanceOf does for Guid, UInt16 and Sid.
    c.type = value.type == EvtxValue::Null ? EvtxValue::String : value.type;
    values_.push_back(std::move(value));
    return c;
  }
  static Content text(std::u16string text) {
    Content c;
    c.text = std::move(text);
    return c;
  }
  std::vector<EvtxValue> take() { return std::move(values_); }

 private:
  std::vector<EvtxValue> values_;
};

TemplateElement element(std::u16string name) {
  TemplateElement e;
  e.name = std::move(name);
  return e;
}

// Attributes are literal text and only the element's own value is a substitution, never optional;
// children recurse afterwards, so their indices come later.
TemplateElement userDataElement(const EvtxElement& source, InstanceBuilder& b) {
  TemplateElement e = element(source.name);
  for (const auto& [name, text] : source.attributes) e.attributes.emplace_back(name, InstanceBuilder::text(text));
  if (source.value) e.content = b.substitute(*source.value, false);
  for (const EvtxElement& child : source.children) e.children.push_back(userDataElement(child, b));
  return e;
}

// Substitutions are numbered in this fixed order. The optional GUID, qualifiers and SID are always
// substituted with a fixed type, so an event lacking them shares the template of one that has them
// and only the values differ.
Instance instanceOf(const EvtxEvent& event, std::uint64_t recordId) {
  InstanceBuilder b;
  TemplateElement system = element(u"System");

  TemplateElement provider = element(u"Provider");
  provider.attributes.emplace_back(u"Name", b.substitute(EvtxValue::string(event.provider), false));
  provider.attributes.emplace_back(
      u"Guid", b.substitute(event.providerGuid.empty() ? EvtxValue{EvtxValue::Null, {}} : EvtxValue::guid(event.providerGuid), true));
  provider.attributes.back().second.type = EvtxValue::Guid;
  provider.attributes.emplace_back(
      u"EventSourceName",
      b.substitute(event.eventSourceName.empty() ? EvtxValue::null() : EvtxValue::string(event.eventSourceName), true));
  system.children.push_back(provider);

  TemplateElement eventId = element(u"EventID");
  eventId.attributes.emplace_back(
      u"Qualifiers", b.substitute(event.qualifiers ? EvtxValue::uint16(*event.qualifiers) : EvtxValue::null(), true));
  eventId.attributes.back().second.type = EvtxValue::UInt16;
  eventId.content = b.substitute(EvtxValue::uint16(event.eventId), false);
  system.children.push_back(eventId);

  const auto simple = [&](const char16_t* name, EvtxValue value) {
    TemplateElement e = element(name);
    e.content = b.substitute(std::move(value), false);
    system.children.push_back(std::move(e));
  };
  simple(u"Version", EvtxValue::uint8(event.version));
  simple(u"Level", EvtxValue::uint8(event.level));
  simple(u"Task", EvtxValue::uint16(event.task));
  simple(u"Opcode", EvtxValue::uint8(event.opcode));
  simple(u"Keywords", EvtxValue::hexInt64(event.keywords));

  TemplateElement created = element(u"TimeCreated");
  created.attributes.emplace_back(u"SystemTime", b.substitute(EvtxValue::fileTime(event.timeCreated), false));
  system.children.push_back(created);

  // The record id is a substitution, so it lives in the values and never changes the template key.
  simple(u"EventRecordID", EvtxValue::uint64(recordId));
  system.children.push_back(element(u"Correlation"));

  TemplateElement execution = element(u"Execution");
  execution.attributes.emplace_back(u"ProcessID", b.substitute(EvtxValue::uint32(event.processId), false));
  execution.attributes.emplace_back(u"ThreadID", b.substitute(EvtxValue::uint32(event.threadId), false));
  system.children.push_back(execution);

  simple(u"Channel", EvtxValue::string(event.channel));
  simple(u"Computer", EvtxValue::string(event.computer));

  TemplateElement security = element(u"Security");
  security.attributes.emplace_back(u"UserID", b.substitute(event.userSid.empty() ? EvtxValue::null() : EvtxValue::sid(event.userSid), true));
  security.attributes.back().second.type = EvtxValue::Sid;
  system.children.push_back(security);

  TemplateElement root = element(u"Event");
  // A literal attribute, so it is part of the template rather than the values.
  root.attributes.emplace_back(u"xmlns", InstanceBuilder::text(u"http://schemas.microsoft.com/win/2004/08/events/event"));
  root.children.push_back(std::move(system));

  // UserData takes precedence over EventData; with neither, Event holds only System.
  if (event.userData) {
    TemplateElement userData = element(u"UserData");
    userData.children.push_back(userDataElement(*event.userData, b));
    root.children.push_back(std::move(userData));
  } else if (!event.eventData.empty()) {
    TemplateElement eventData = element(u"EventData");
    for (const EvtxData& item : event.eventData) {
      TemplateElement data = element(u"Data");
      if (!item.name.empty()) data.attributes.emplace_back(u"Name", InstanceBuilder::text(item.name));
      // Each Data value is optional and typed from its value (Null as String), so Data values of
      // different types give different templates.
      data.content = b.substitute(item.value, true);
      eventData.children.push_back(std::move(data));
    }
    root.children.push_back(std::move(eventData));
  }
  return Instance{std::move(root), b.take()};
}

// A text that tells two templates apart: names, texts, substitution numbers and types.
void describe(const TemplateElement& e, std::u16string& out) {
  // Text is quoted; a substitution becomes its marker plus two code units, index+1 and type, e.g.
  // optional index 2 of type Guid gives '?', 3, 0x0F.
  const auto content = [&](const Content& c) {
    if (c.substitution < 0) {
      out += u"'" + c.text + u"'";
    } else {
      out += c.optional ? u"?" : u"%";
      out += static_cast<char16_t>(c.substitution + 1);
      out += static_cast<char16_t>(c.type);
    }
  };
  out += u"<" + e.name;
  for (const auto& [name, value] : e.attributes) {
    out += u" " + name + u"=";
    content(value);
  }
  out += u">";
  if (e.content) content(*e.content);
  for (const TemplateElement& child : e.children) describe(child, out);
  out += u"</>";
}

// Writes an event's template and values through the chunk writer.
void writeContent(EvtxChunkWriter& w, const Content& c) {
  if (c.substitution >= 0) w.substitution(static_cast<std::uint16_t>(c.substitution), c.type, c.optional);
  else w.text(c.text);
}

// An element with neither content nor children closes as empty; otherwise content precedes
// children, the same order describe uses.
void writeElement(EvtxChunkWriter& w, const TemplateElement& e) {
  w.openElement(e.name, !e.attributes.empty());
  for (const auto& [name, value] : e.attributes) {
    w.attribute(name);
    writeContent(w, value);
  }
  if (!e.content && e.children.empty()) {
    w.closeEmpty();
    return;
  }
  w.closeStart();
  if (e.content) writeContent(w, *e.content);
  for (const TemplateElement& child : e.children) writeElement(w, child);
  w.endElement();
}

// Appends the event's record; false (and the chunk as before) when it does not fit.
bool addRecord(EvtxChunkWriter& chunk, const Instance& instance, std::uint64_t id, std::uint64_t written, bool* definedTemplate) {
  EvtxChunkWriter before = chunk;
  std::u16string key;
  describe(instance.root, key);
  chunk.record(id, written, [&](EvtxChunkWriter& w) {
    w.fragmentHeader();
    *definedTemplate = w.templateInstance(key, [&](EvtxChunkWriter& t) { writeElement(t, instance.root); }, instance.values);
    w.endOfFragment();
  });
  // Checked after the record is complete, padding and trailing size included.
  if (chunk.size() <= kEvtxChunkSize) return true;
  chunk = std::move(before);
  return false;
}

}  // namespace

// ---- The chunk writer ----

EvtxChunkWriter::EvtxChunkWriter() : out_(kChunkHeaderSize) {}

// The body is padded so the record plus its trailing size copy is a multiple of 8, then the size
// is patched at start+4; e.g. 24 header bytes plus a 37-byte body make 61, padded to 68, size 72.
std::size_t EvtxChunkWriter::record(std::uint64_t id, std::uint64_t written, const std::function<void(EvtxChunkWriter&)>& body) {
  const std::size_t start = out_.size();
  out_.u32(kRecordSignature).u32(0).u64(id).u64(written);
  body(*this);
  while ((out_.size() - start + 4) % 8 != 0) out_.u8(0);
  const auto size = static_cast<std::uint32_t>(out_.size() - start + 4);
  out_.u32(size);
  out_.put32(start + 4, size);
  // Only the first record sets firstId_; every record updates the last id and offset for the chunk
  // header.
  if (records_ == 0) firstId_ = id;
  lastId_ = id;
  lastRecordOffset_ = static_cast<std::uint32_t>(start);
  ++records_;
  return start;
}

void EvtxChunkWriter::fragmentHeader() { out_.u8(token::fragmentHeader).u8(1).u8(1).u8(0); }
void EvtxChunkWriter::endOfFragment() { out_.u8(token::endOfFile); }

// The data size and attribute-list size go in as zero placeholders; closeElement and endAttributes
// patch them, each measured from 4 bytes past its slot.
void EvtxChunkWriter::openElement(std::u16string_view name, bool hasAttributes, bool dependencyId) {
  OpenElement e;
  out_.u8(token::openStartElement | (hasAttributes ? token::hasMore : 0));
  if (dependencyId) out_.u16(0xFFFF);  // no dependency
  e.sizeAt = out_.size();
  out_.u32(0);
  writeName(name);
  if (hasAttributes) {
    e.attributesAt = out_.size();
    out_.u32(0);
  }
  open_.push_back(e);
}

// Each new attribute sets the more flag on the previous attribute's token, leaving it off the
// last; 0 means none yet, since offset 0 lies in the chunk header. Outside an open element no
// bookkeeping is done.
void EvtxChunkWriter::attribute(std::u16string_view name) {
  if (!open_.empty()) {
    OpenElement& e = open_.back();
    if (e.lastAttribute != 0) out_.bytes()[e.lastAttribute] |= token::hasMore;
    e.lastAttribute = out_.size();
  }
  out_.u8(token::attribute);
  writeName(name);
}

// Only elements opened with attributes have a list size to patch.
void EvtxChunkWriter::endAttributes() {
  if (open_.empty() || open_.back().attributesAt == 0) return;
  const std::size_t at = open_.back().attributesAt;
  out_.put32(at, static_cast<std::uint32_t>(out_.size() - at - 4));
}

void EvtxChunkWriter::closeElement() {
  if (open_.empty()) return;  // a test's stray end, written as it is
  const std::size_t at = open_.back().sizeAt;
  out_.put32(at, static_cast<std::uint32_t>(out_.size() - at - 4));
  open_.pop_back();
}

void EvtxChunkWriter::closeStart() {
  endAttributes();
  out_.u8(token::closeStartElement);
}

// The list size is patched before the close token, so it excludes it while the element size
// includes it.
void EvtxChunkWriter::closeEmpty() {
  endAttributes();
  out_.u8(token::closeEmptyElement);
  closeElement();
}

void EvtxChunkWriter::endElement() {
  out_.u8(token::endElement);
  closeElement();
}

// The length is in code units, not bytes.
void EvtxChunkWriter::text(std::u16string_view value) {
  out_.u8(token::value).u8(EvtxValue::String).u16(static_cast<std::uint16_t>(value.size())).utf16(value);
}

void EvtxChunkWriter::substitution(std::uint16_t index, std::uint8_t type, bool optional) {
  out_.u8(optional ? token::optionalSubstitution : token::normalSubstitution).u16(index).u8(type);
}

void EvtxChunkWriter::charRef(std::uint16_t c) { out_.u8(token::charRef).u16(c); }

void EvtxChunkWriter::entityRef(std::u16string_view name) {
  out_.u8(token::entityRef);
  writeName(name);
}

void EvtxChunkWriter::cdata(std::u16string_view text) {
  out_.u8(token::cdata).u16(static_cast<std::uint16_t>(text.size())).utf16(text);
}

bool EvtxChunkWriter::templateInstance(const std::u16string& key, const std::function<void(EvtxChunkWriter&)>& definition,
                                       const std::vector<EvtxValue>& values) {
  // The template's GUID follows from its key, so equal shapes get equal GUIDs.
  ByteWriter keyBytes;
  keyBytes.utf16(key);
  GuidBytes guid{};
  // Four CRC-32 passes over the key's UTF-16 bytes with different seeds fill the 16 GUID bytes,
  // each stored little-endian; the template id read back from the first four bytes is the first
  // CRC.
  for (std::uint32_t i = 0; i < 4; ++i) {
    const std::uint32_t part = crc32(keyBytes.bytes(), 0x9E3779B9u * (i + 1));
    for (int k = 0; k < 4; ++k) guid[4 * i + k] = static_cast<std::uint8_t>(part >> (8 * k));
  }
  const std::uint32_t templateId = guid[0] | guid[1] << 8 | guid[2] << 16 | std::uint32_t(guid[3]) << 24;

  out_.u8(token::templateInstance).u8(1).u32(templateId);
  bool defined = false;
  const auto known = templates_.find(key);
  // A known key writes only the stored definition offset, with no GUID or body.
  if (known != templates_.end()) {
    out_.u32(known->second);
  } else {
    defined = true;
    // The definition starts right after this field, so the offset points 4 bytes past the field
    // itself.
    const auto offset = static_cast<std::uint32_t>(out_.size() + 4);
    out_.u32(offset);
    // Chains the new definition into its bucket: it stores the bucket's previous head and becomes
    // the new head.
    const std::size_t bucket = templateId % 32;
    out_.u32(templateTable_[bucket]);
    templateTable_[bucket] = offset;
    templates_[key] = offset;
    out_.raw(guid);
    const std::size_t sizeAt = out_.size();
    out_.u32(0);
    fragmentHeader();
    definition(*this);
    endOfFragment();
    out_.put32(sizeAt, static_cast<std::uint32_t>(out_.size() - sizeAt - 4));
  }
  // All descriptors (size, type, zero byte) come before any value data; a BinXml descriptor's size
  // is patched once its fragment has been written in place.
  out_.u32(static_cast<std::uint32_t>(values.size()));
  const std::size_t descriptors = out_.size();
  for (const EvtxValue& v : values) out_.u16(static_cast<std::uint16_t>(v.bytes.size())).u8(v.type).u8(0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::size_t start = out_.size();
    if (values[i].fragment) {
      values[i].fragment(*this);
      out_.put16(descriptors + 4 * i, static_cast<std::uint16_t>(out_.size() - start));
    } else {
      out_.raw(values[i].bytes);
    }
  }
  return defined;
}

// Each distinct name is written once per chunk. The first use writes its offset, pointing just
// past itself, then the bucket's previous head, the hash, the length and the text. Later uses
// write only the offset. Buckets are the hash mod 64.
void EvtxChunkWriter::writeName(std::u16string_view name) {
  const std::u16string key(name);
  const auto known = names_.find(key);
  if (known != names_.end()) {
    out_.u32(known->second);
    return;
  }
  const auto offset = static_cast<std::uint32_t>(out_.size() + 4);
  out_.u32(offset);
  const std::uint16_t hash = evtxNameHash(name);
  const std::size_t bucket = hash % 64;
  out_.u32(stringTable_[bucket]).u16(hash).u16(static_cast<std::uint16_t>(name.size())).utf16(name, true);
  stringTable_[bucket] = offset;
  names_[key] = offset;
}

// Works on a copy, so the writer stays usable; freeSpace is the used size, where free space
// begins.
Bytes EvtxChunkWriter::finish() const {
  ByteWriter c;
  c.raw(out_.bytes());
  const auto freeSpace = static_cast<std::uint32_t>(c.size());
  c.bytes().resize(kEvtxChunkSize, 0);
  // Copies the seven letters plus the literal's terminating NUL.
  for (int i = 0; i < 8; ++i) c.bytes()[i] = static_cast<std::uint8_t>("ElfChnk"[i]);
  c.put64(8, firstId_);
  c.put64(16, lastId_);
  c.put64(24, firstId_);
  c.put64(32, lastId_);
  c.put32(40, 128);
  c.put32(44, lastRecordOffset_);
  c.put32(48, freeSpace);
  // The data checksum covers only the records, from the header's end to freeSpace.
  c.put32(52, crc32(std::span(c.bytes()).subspan(kChunkHeaderSize, freeSpace - kChunkHeaderSize)));
  // Both tables go in before the header checksum, which covers them.
  for (std::size_t i = 0; i < 64; ++i) c.put32(128 + 4 * i, stringTable_[i]);
  for (std::size_t i = 0; i < 32; ++i) c.put32(384 + 4 * i, templateTable_[i]);
  const std::span<const std::uint8_t> bytes(c.bytes());
  // The header checksum runs over bytes 0–119 and then, seeded with that result, over 128–511,
  // leaving out 120–127 where it is stored.
  c.put32(124, crc32(bytes.subspan(128, kChunkHeaderSize - 128), crc32(bytes.first(120))));
  return c.take();
}

// ---- Files ----

Bytes writeEvtxFile(const std::vector<Bytes>& chunks, const EvtxOptions& options, std::uint64_t nextRecordId) {
  const std::uint16_t count = options.headerChunkCount.value_or(static_cast<std::uint16_t>(chunks.size()));
  ByteWriter file(kEvtxHeaderBlockSize);
  for (int i = 0; i < 8; ++i) file.bytes()[i] = static_cast<std::uint8_t>("ElfFile"[i]);
  file.put64(8, 0);
  // The last chunk's index, 0 when there are none.
  file.put64(16, chunks.empty() ? 0 : chunks.size() - 1);
  file.put64(24, nextRecordId);
  file.put32(32, 128);
  file.put16(36, options.minorVersion);
  file.put16(38, 3);
  file.put16(40, static_cast<std::uint16_t>(kEvtxHeaderBlockSize));
  file.put16(42, count);
  file.put32(120, (options.dirty ? 1u : 0u) | (options.full ? 2u : 0u));
  // Covers bytes 0–119 only, so the flags at 120 lie outside it.
  file.put32(124, crc32(std::span(file.bytes()).first(120)));
  for (const Bytes& c : chunks) file.raw(c);
  return file.take();
}

Bytes writeEvtx(const std::vector<EvtxEvent>& events, const EvtxOptions& options, EvtxLayout* layout) {
  std::vector<Bytes> chunks;
  EvtxChunkWriter chunk;
  std::uint64_t nextId = 1;
  for (const EvtxEvent& event : events) {
    // Without an explicit id, events continue from the previous id, starting at 1.
    const std::uint64_t id = event.recordId != 0 ? event.recordId : nextId;
    nextId = id + 1;
    const Instance instance = instanceOf(event, id);
    const std::uint64_t written = event.writtenTime != 0 ? event.writtenTime : event.timeCreated;
    bool defined = false;
    // An overflowing record is retried once in a fresh chunk; if it overflows even an empty one,
    // it cannot fit anywhere.
    if (!addRecord(chunk, instance, id, written, &defined)) {
      if (chunk.recordCount() == 0) throw std::length_error("an event record does not fit a chunk");
      chunks.push_back(chunk.finish());
      chunk = EvtxChunkWriter();
      if (!addRecord(chunk, instance, id, written, &defined)) throw std::length_error("an event record does not fit a chunk");
    }
    if (layout != nullptr) {
      const std::uint32_t offset = chunk.lastRecordOffset();
      // chunks.size() is the index of the chunk now being filled, since it is not yet pushed.
      layout->records.push_back({id, static_cast<std::uint32_t>(chunks.size()), offset, static_cast<std::uint32_t>(chunk.size() - offset), defined});
    }
  }
  // An empty event list still gets one empty chunk.
  if (chunk.recordCount() != 0 || chunks.empty()) chunks.push_back(chunk.finish());
  if (layout != nullptr) layout->chunks = static_cast<std::uint32_t>(chunks.size());
  return writeEvtxFile(chunks, options, nextId);
}

}  // namespace korvane::testing
