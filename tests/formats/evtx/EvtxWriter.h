/*
 * Little-endian helpers build the bytes. TestValue carries one substitution value, and ChunkWriter
 * appends a chunk's records after a 512-byte header area, remembering in two maps where each name
 * and template definition was first written. finish pads the chunk to 64 KiB and fills in its
 * header and checksums; evtxFile puts a 4096-byte file header before the chunks. writeSystem,
 * systemValues and classicEvent agree on substitution indices 0 to 16, and Data values start at
 * 17. Token calls must follow XML order inside a record body: openElement, then attributes with
 * their values, then closeStart or closeEmpty, then content, then endElement.
 */
#pragma once
// Writes small EVTX files for tests: a file header, chunks of records whose binary XML is written
// token by token, names stored once per chunk (inline at first use, by offset afterwards) and
// template definitions stored once per chunk (inline in the first instance, by offset later).

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/evtx/Checksum.h"

namespace korvane::testing::evtx {

using ByteVector = std::vector<std::uint8_t>;

// put functions write over bytes already present; append functions grow the vector.
inline void put16(ByteVector& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(ByteVector& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(ByteVector& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void append16(ByteVector& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void append32(ByteVector& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void append64(ByteVector& b, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void appendText(ByteVector& b, std::u16string_view text) {
  for (char16_t c : text) append16(b, c);
}

class ChunkWriter;

// A substitution value: its type and bytes, or (binXml) a fragment written in place.
struct TestValue {
  TestValue() = default;
  TestValue(std::uint8_t t, ByteVector b) : type(t), bytes(std::move(b)) {}
  std::uint8_t type = 0;
  ByteVector bytes;
  std::function<void(ChunkWriter&)> fragment;
};

// Each helper pairs the value type code with bytes of the width its name gives, little-endian.
inline TestValue nullValue() { return {0x00, {}}; }
inline TestValue stringValue(std::u16string_view text) {
  TestValue v{0x01, {}};
  appendText(v.bytes, text);
  return v;
}
inline TestValue integerValue(std::uint8_t type, std::uint64_t value, int width) {
  TestValue v{type, {}};
  for (int i = 0; i < width; ++i) v.bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return v;
}
inline TestValue uint8Value(std::uint8_t x) { return integerValue(0x04, x, 1); }
inline TestValue uint16Value(std::uint16_t x) { return integerValue(0x06, x, 2); }
inline TestValue uint32Value(std::uint32_t x) { return integerValue(0x08, x, 4); }
inline TestValue uint64Value(std::uint64_t x) { return integerValue(0x0A, x, 8); }
inline TestValue hex64Value(std::uint64_t x) { return integerValue(0x15, x, 8); }
inline TestValue fileTimeValue(std::uint64_t x) { return integerValue(0x11, x, 8); }
inline TestValue bytesValue(std::uint8_t type, ByteVector bytes) { return {type, std::move(bytes)}; }
// S-1-5-<sub...>
inline TestValue sidValue(std::vector<std::uint32_t> subAuthorities, std::uint8_t authority = 5) {
  // Revision 1, the count of sub-authorities, then six authority bytes of which only the last is
  // set, then each sub-authority as a little-endian 32-bit word. For example, sidValue({18}) gives
  // S-1-5-18.
  TestValue v{0x13, {1, static_cast<std::uint8_t>(subAuthorities.size()), 0, 0, 0, 0, 0, authority}};
  for (std::uint32_t s : subAuthorities) append32(v.bytes, s);
  return v;
}
// Each item is followed by a NUL unit, including the last.
inline TestValue stringArrayValue(std::vector<std::u16string> items) {
  TestValue v{0x81, {}};
  for (const auto& item : items) {
    appendText(v.bytes, item);
    append16(v.bytes, 0);
  }
  return v;
}
inline TestValue binXmlValue(std::function<void(ChunkWriter&)> fragment) {
  TestValue v{0x21, {}};
  v.fragment = std::move(fragment);
  return v;
}

class ChunkWriter {
 public:
  // The first 512 bytes are the chunk header, filled by finish. The 8 copied bytes include the
  // literal's NUL. Records therefore start at offset 512, and every offset the writer stores is
  // relative to the chunk start.
  ChunkWriter() : chunk_(512, 0) {
    std::memcpy(chunk_.data(), "ElfChnk", 8);
  }

  std::size_t position() const { return chunk_.size(); }
  ByteVector& bytes() { return chunk_; }

  // A record whose binary XML `body` writes. Answers the record's offset in the chunk.
  std::size_t record(std::uint64_t id, std::uint64_t written, const std::function<void(ChunkWriter&)>& body) {
    const std::size_t start = chunk_.size();
    append32(chunk_, 0x00002A2A);
    append32(chunk_, 0);  // size, patched below
    append64(chunk_, id);
    append64(chunk_, written);
    body(*this);
    while ((chunk_.size() - start + 4) % 8 != 0) chunk_.push_back(0);
    const auto size = static_cast<std::uint32_t>(chunk_.size() - start + 4);
    append32(chunk_, size);
    put32(chunk_, start + 4, size);
    // An ID of 0 stands for "none yet", so the first nonzero ID becomes the chunk's first.
    if (firstId_ == 0) firstId_ = id;
    lastId_ = id;
    lastRecordOffset_ = start;
    ++count_;
    return start;
  }

  // Tokens.
  void fragmentHeader() { chunk_.insert(chunk_.end(), {0x0F, 0x01, 0x01, 0x00}); }
  void endOfFragment() { chunk_.push_back(0x00); }
  // The 0xFFFF word is written only when dependencyId is set. The data size and attribute list
  // size stay zero.
  void openElement(std::u16string_view name, bool hasAttributes, bool dependencyId = true) {
    chunk_.push_back(hasAttributes ? 0x41 : 0x01);
    if (dependencyId) append16(chunk_, 0xFFFF);
    append32(chunk_, 0);  // data size (not used by readers)
    writeName(name);
    if (hasAttributes) append32(chunk_, 0);  // attribute list size
  }
  void attribute(std::u16string_view name) {
    chunk_.push_back(0x06);
    writeName(name);
  }
  void closeStart() { chunk_.push_back(0x02); }
  void closeEmpty() { chunk_.push_back(0x03); }
  void endElement() { chunk_.push_back(0x04); }
  // The length is in UTF-16 units, with no terminator; the byte after the token is the same string
  // type code stringValue uses.
  void text(std::u16string_view value) {
    chunk_.push_back(0x05);
    chunk_.push_back(0x01);
    append16(chunk_, static_cast<std::uint16_t>(value.size()));
    appendText(chunk_, value);
  }
  // optional chooses between two token codes; index refers into the values that templateInstance
  // writes.
  void substitution(std::uint16_t index, std::uint8_t type, bool optional = false) {
    chunk_.push_back(optional ? 0x0E : 0x0D);
    append16(chunk_, index);
    chunk_.push_back(type);
  }
  void charRef(std::uint16_t c) {
    chunk_.push_back(0x08);
    append16(chunk_, c);
  }
  void entityRef(std::u16string_view name) {
    chunk_.push_back(0x09);
    writeName(name);
  }
  void cdata(std::u16string_view text) {
    chunk_.push_back(0x07);
    append16(chunk_, static_cast<std::uint16_t>(text.size()));
    appendText(chunk_, text);
  }

  // A template instance: the definition named `key` is written inline by `definition` at its
  // first use in this chunk and referred to by offset afterwards. Then the values.
  void templateInstance(const std::string& key, const std::function<void(ChunkWriter&)>& definition,
                        const std::vector<TestValue>& values) {
    // Every definition uses the same identifier, so the writer tells them apart only by key and
    // offset.
    chunk_.push_back(0x0C);
    chunk_.push_back(0x01);
    append32(chunk_, 0x11223344);  // template identifier
    const auto known = templates_.find(key);
    if (known != templates_.end()) {
      append32(chunk_, known->second);
    } else {
      // The stored offset points just past the offset word itself, where the definition's
      // next-definition field begins.
      const auto offset = static_cast<std::uint32_t>(chunk_.size() + 4);
      append32(chunk_, offset);
      templates_[key] = offset;
      append32(chunk_, 0);  // next definition
      // A fixed 16-byte pattern fills the definition's identifier field.
      for (int i = 0; i < 16; ++i) chunk_.push_back(static_cast<std::uint8_t>(0x11 * (i + 1)));
      const std::size_t sizeAt = chunk_.size();
      append32(chunk_, 0);
      const std::size_t dataStart = chunk_.size();
      fragmentHeader();
      definition(*this);
      endOfFragment();
      // The size covers the fragment header through the end-of-fragment byte.
      put32(chunk_, sizeAt, static_cast<std::uint32_t>(chunk_.size() - dataStart));
    }
    // Then one 4-byte descriptor per value (16-bit size, type, zero) followed by all value bytes
    // in order.
    append32(chunk_, static_cast<std::uint32_t>(values.size()));
    const std::size_t descriptors = chunk_.size();
    for (const TestValue& v : values) {
      append16(chunk_, static_cast<std::uint16_t>(v.bytes.size()));
      chunk_.push_back(v.type);
      chunk_.push_back(0);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::size_t start = chunk_.size();
      if (values[i].fragment) {
        values[i].fragment(*this);
        // A fragment's size is known only after it is written, so its descriptor is patched
        // afterwards.
        put16(chunk_, descriptors + 4 * i, static_cast<std::uint16_t>(chunk_.size() - start));
      } else {
        chunk_.insert(chunk_.end(), values[i].bytes.begin(), values[i].bytes.end());
      }
    }
  }

  // The finished 64 KiB chunk with its header and checksums.
  ByteVector finish() {
    ByteVector c = chunk_;
    const std::size_t freeSpace = c.size();
    c.resize(65536, 0);
    put64(c, 8, firstId_);
    put64(c, 16, lastId_);
    // Record numbers and record IDs are given the same values.
    put64(c, 24, firstId_);
    put64(c, 32, lastId_);
    put32(c, 40, 128);
    put32(c, 44, static_cast<std::uint32_t>(lastRecordOffset_));
    put32(c, 48, static_cast<std::uint32_t>(freeSpace));
    using korvane::formats::ByteView;
    // The data checksum covers only the bytes in use, from 512 up to freeSpace.
    put32(c, 52, korvane::formats::evtx::crc32(ByteView(c.data() + 512, freeSpace - 512)));
    const std::uint32_t headerCrc =
        korvane::formats::evtx::crc32(ByteView(c.data() + 128, 384), korvane::formats::evtx::crc32(ByteView(c.data(), 120)));
    put32(c, 124, headerCrc);
    return c;
  }

  std::size_t recordCount() const { return count_; }
  std::uint64_t lastId() const { return lastId_; }

 private:
  // At first use: an offset word pointing just past itself, a zero next-name link, a zero hash,
  // the length, the text and a NUL unit. Each later use writes only the offset word.
  void writeName(std::u16string_view name) {
    const std::u16string key(name);
    const auto known = names_.find(key);
    if (known != names_.end()) {
      append32(chunk_, known->second);
      return;
    }
    const auto offset = static_cast<std::uint32_t>(chunk_.size() + 4);
    names_[key] = offset;
    append32(chunk_, offset);
    append32(chunk_, 0);  // next name
    append16(chunk_, 0);  // hash (not used by readers)
    append16(chunk_, static_cast<std::uint16_t>(name.size()));
    appendText(chunk_, name);
    append16(chunk_, 0);
  }

  ByteVector chunk_;
  // Both maps are kept per writer, so every chunk stores its names and definitions afresh.
  std::map<std::u16string, std::uint32_t> names_;
  std::map<std::string, std::uint32_t> templates_;
  std::uint64_t firstId_ = 0;
  std::uint64_t lastId_ = 0;
  std::size_t lastRecordOffset_ = 0;
  std::size_t count_ = 0;
};

// A whole file: the header (chunk count as given, or the real one) and the chunks.
inline ByteVector evtxFile(const std::vector<ByteVector>& chunks, int headerChunkCount = -1, std::uint64_t nextRecordId = 0,
                      std::uint32_t flags = 0) {
  ByteVector file(4096, 0);
  std::memcpy(file.data(), "ElfFile", 8);
  const std::size_t count = headerChunkCount < 0 ? chunks.size() : static_cast<std::size_t>(headerChunkCount);
  put64(file, 8, 0);
  // Bytes 8 and 16 hold the first and last chunk numbers; with no chunks the last is 0, not count
  // - 1.
  put64(file, 16, count == 0 ? 0 : count - 1);
  put64(file, 24, nextRecordId);
  put32(file, 32, 128);
  put16(file, 36, 1);
  // Bytes 36 to 42 hold two version words, the header block size and the chunk count, which is cut
  // to 16 bits.
  put16(file, 38, 3);
  put16(file, 40, 4096);
  put16(file, 42, static_cast<std::uint16_t>(count));
  put32(file, 120, flags);
  // Only the first 120 bytes are covered by the header checksum.
  put32(file, 124, korvane::formats::evtx::crc32(korvane::formats::ByteView(file.data(), 120)));
  for (const ByteVector& c : chunks) file.insert(file.end(), c.begin(), c.end());
  return file;
}

// The System part of an event in the shape Windows writes it, for template definitions.
// Substitutions: 0 Level, 1 Task, 2 Opcode, 3 Keywords, 4 TimeCreated, 5 EventRecordID,
// 6 ActivityID (optional), 7 ProcessID, 8 ThreadID, 9 Channel, 10 Computer, 11 UserID (optional),
// 12 Version (optional), 13 Provider Name, 14 EventID, 15 Qualifiers (optional),
// 16 EventSourceName (optional).
inline void writeSystem(ChunkWriter& w) {
  w.openElement(u"System", false);
  w.closeStart();
  w.openElement(u"Provider", true);
  w.attribute(u"Name");
  w.substitution(13, 0x01);
  w.attribute(u"EventSourceName");
  w.substitution(16, 0x01, true);
  w.closeEmpty();
  w.openElement(u"EventID", true);
  w.attribute(u"Qualifiers");
  w.substitution(15, 0x06, true);
  w.closeStart();
  w.substitution(14, 0x06);
  w.endElement();
  w.openElement(u"Version", false);
  w.closeStart();
  w.substitution(12, 0x04, true);
  w.endElement();
  const std::pair<const char16_t*, std::uint16_t> simple[] = {{u"Level", 0}, {u"Task", 1}, {u"Opcode", 2}, {u"Keywords", 3}};
  // Type codes for Level, Task, Opcode and Keywords, in the order of simple.
  const std::uint8_t types[] = {0x04, 0x06, 0x04, 0x15};
  for (int i = 0; i < 4; ++i) {
    w.openElement(simple[i].first, false);
    w.closeStart();
    w.substitution(simple[i].second, types[i], true);
    w.endElement();
  }
  w.openElement(u"TimeCreated", true);
  w.attribute(u"SystemTime");
  w.substitution(4, 0x11, true);
  w.closeEmpty();
  w.openElement(u"EventRecordID", false);
  w.closeStart();
  w.substitution(5, 0x0A, true);
  w.endElement();
  w.openElement(u"Correlation", true);
  w.attribute(u"ActivityID");
  w.substitution(6, 0x0F, true);
  w.closeEmpty();
  w.openElement(u"Execution", true);
  w.attribute(u"ProcessID");
  w.substitution(7, 0x08, true);
  w.attribute(u"ThreadID");
  w.substitution(8, 0x08, true);
  w.closeEmpty();
  w.openElement(u"Channel", false);
  w.closeStart();
  w.substitution(9, 0x01, true);
  w.endElement();
  w.openElement(u"Computer", false);
  w.closeStart();
  w.substitution(10, 0x01, true);
  w.endElement();
  w.openElement(u"Security", true);
  w.attribute(u"UserID");
  w.substitution(11, 0x13, true);
  w.closeEmpty();
  w.endElement();  // System
}

// Defaults give an event 6005 from EventLog on HOST, with record ID 1 and a zero creation time.
struct SystemValues {
  std::u16string provider = u"EventLog";
  std::u16string eventSourceName;  // empty: null
  std::uint16_t eventId = 6005;
  int qualifiers = -1;  // -1: null
  int version = -1;     // -1: null
  std::uint8_t level = 4;
  std::uint16_t task = 0;
  std::uint8_t opcode = 0;
  std::uint64_t keywords = 0x0080000000000000ULL;
  std::uint64_t created = 0;
  std::uint64_t recordId = 1;
  std::u16string channel = u"System";
  std::u16string computer = u"HOST";
  std::vector<std::uint32_t> userSid;  // empty: null
};

// One value per index of writeSystem. ActivityID is always null, and ProcessID and ThreadID are
// always 500 and 600.
inline std::vector<TestValue> systemValues(const SystemValues& s) {
  std::vector<TestValue> v(17);
  v[0] = uint8Value(s.level);
  v[1] = uint16Value(s.task);
  v[2] = uint8Value(s.opcode);
  v[3] = hex64Value(s.keywords);
  v[4] = fileTimeValue(s.created);
  v[5] = uint64Value(s.recordId);
  v[6] = nullValue();
  v[7] = uint32Value(500);
  v[8] = uint32Value(600);
  v[9] = stringValue(s.channel);
  v[10] = stringValue(s.computer);
  v[11] = s.userSid.empty() ? nullValue() : sidValue(s.userSid);
  v[12] = s.version < 0 ? nullValue() : uint8Value(static_cast<std::uint8_t>(s.version));
  v[13] = stringValue(s.provider);
  v[14] = uint16Value(s.eventId);
  v[15] = s.qualifiers < 0 ? nullValue() : uint16Value(static_cast<std::uint16_t>(s.qualifiers));
  v[16] = s.eventSourceName.empty() ? nullValue() : stringValue(s.eventSourceName);
  return v;
}

// A classic-style event: System, then EventData with one Data element per string (substitutions
// from 17 on) and, when `binary` is set, a Binary element.
inline void classicEvent(ChunkWriter& w, const SystemValues& system, const std::vector<std::u16string>& strings,
                         const ByteVector& binary = {}) {
  w.fragmentHeader();
  // Events with the same count of strings and the same binary presence share one key, so a chunk
  // stores their definition once. For example, two strings with binary give "classic-2-binary" and
  // the Binary value goes at index 19.
  const std::string key = "classic-" + std::to_string(strings.size()) + (binary.empty() ? "" : "-binary");
  auto values = systemValues(system);
  for (const auto& s : strings) values.push_back(stringValue(s));
  // Type 0x0E matches the Binary substitution written in the definition.
  if (!binary.empty()) values.push_back(bytesValue(0x0E, binary));
  const std::size_t count = strings.size();
  const bool withBinary = !binary.empty();
  w.templateInstance(
      key,
      [count, withBinary](ChunkWriter& t) {
        t.openElement(u"Event", true);
        t.attribute(u"xmlns");
        // The namespace is a literal text token, not a substitution, so it is stored once with the
        // definition.
        t.text(u"http://schemas.microsoft.com/win/2004/08/events/event");
        t.closeStart();
        writeSystem(t);
        t.openElement(u"EventData", false);
        t.closeStart();
        for (std::size_t i = 0; i < count; ++i) {
          t.openElement(u"Data", false);
          t.closeStart();
          t.substitution(static_cast<std::uint16_t>(17 + i), 0x01);
          t.endElement();
        }
        if (withBinary) {
          t.openElement(u"Binary", false);
          t.closeStart();
          t.substitution(static_cast<std::uint16_t>(17 + count), 0x0E);
          t.endElement();
        }
        t.endElement();  // EventData
        t.endElement();  // Event
      },
      values);
  w.endOfFragment();
}

}  // namespace korvane::testing::evtx
