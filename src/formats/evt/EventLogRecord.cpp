/*
 * Writes and reads classic event records. appendEventLogRecord lays out the names, SID, strings
 * and data after the 56-byte fixed part, then fills in the fixed fields and the trailing length.
 * The readers check the header first. Text is then read only from the body, which is the record
 * minus its last four bytes.
 */
#include "formats/evt/EventLogRecord.h"

#include <cstring>

namespace korvane::formats::evt {
namespace {

// Fields are written little-endian.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::uint32_t appendEventLogRecord(const EventLogRecordParts& p, std::vector<std::uint8_t>& out) {
  // Rounds up to a multiple of 4: 57 becomes 60, and 60 stays 60.
  auto pad = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  const std::size_t start = out.size();
  // The SID follows the computer name without alignment, as Windows writes records.
  const std::size_t sidOffset = kRecordFixedSize + 2 * (p.sourceName.size() + 1 + p.computerName.size() + 1);
  const std::size_t stringOffset = sidOffset + p.userSid.size();
  const std::size_t dataOffset = stringOffset + 2 * p.strings.size();
  // Continuing the example: a 12-byte SID gives stringOffset 82. The strings "a\0" then give
  // dataOffset 86, and with no data the length is pad(86) + 4 = 92.
  const std::size_t length = pad(dataOffset + p.data.size()) + 4;
  out.resize(start + length);
  std::uint8_t* record = out.data() + start;
  // Zeroing supplies the NULs, the padding and the fixed fields that are never written, such as
  // bytes 30 to 35.
  std::memset(record, 0, length);

  std::size_t at = kRecordFixedSize;
  auto text = [&](std::u16string_view t) {
    for (char16_t c : t) {
      record[at++] = static_cast<std::uint8_t>(c);
      record[at++] = static_cast<std::uint8_t>(c >> 8);
    }
  };
  text(p.sourceName);
  // This skips the source name's NUL, which is already zero.
  at += 2;
  text(p.computerName);
  if (!p.userSid.empty()) std::memcpy(record + sidOffset, p.userSid.data(), p.userSid.size());
  at = stringOffset;
  // The strings must already carry their NULs; stringCount is written as given, not counted.
  text(p.strings);
  if (!p.data.empty()) std::memcpy(record + dataOffset, p.data.data(), p.data.size());

  const auto len = static_cast<std::uint32_t>(length);
  put32(out, start + length - 4, len);
  put32(out, start + 0, len);
  put32(out, start + 4, kRecordSignature);
  put32(out, start + 8, p.recordNumber);
  put32(out, start + 12, p.timeGenerated);
  put32(out, start + 16, p.timeWritten);
  put32(out, start + 20, p.eventId);
  put16(out, start + 24, p.eventType);
  put16(out, start + 26, p.stringCount);
  put16(out, start + 28, p.eventCategory);
  // All offsets are relative to the record's start.
  put32(out, start + 36, static_cast<std::uint32_t>(stringOffset));
  put32(out, start + 40, static_cast<std::uint32_t>(p.userSid.size()));
  put32(out, start + 44, static_cast<std::uint32_t>(p.userSid.empty() ? 0 : sidOffset));
  put32(out, start + 48, static_cast<std::uint32_t>(p.data.size()));
  put32(out, start + 52, static_cast<std::uint32_t>(dataOffset));
  return len;
}

std::optional<EventLogRecordHeader> readEventLogRecordHeader(ByteView bytes) {
  ByteCursor c(bytes);
  EventLogRecordHeader h;
  h.length = c.u32();
  const std::uint32_t signature = c.u32();
  h.recordNumber = c.u32();
  h.timeGenerated = c.u32();
  h.timeWritten = c.u32();
  h.eventId = c.u32();
  h.eventType = c.u16();
  h.numStrings = c.u16();
  h.eventCategory = c.u16();
  c.skip(6);  // reserved flags, closing record number
  const std::uint32_t stringOffset = c.u32();
  const std::uint32_t sidLength = c.u32();
  const std::uint32_t sidOffset = c.u32();
  const std::uint32_t dataLength = c.u32();
  const std::uint32_t dataOffset = c.u32();
  // The record must be at least the fixed part plus the length copy, lie within `bytes`, and end
  // with the same length.
  if (!c.ok() || signature != kRecordSignature || h.length < kRecordFixedSize + 4 || h.length > bytes.size() ||
      bytes.u32(h.length - 4) != h.length)
    return std::nullopt;
  // This dereference cannot fail, since the length was checked against bytes.size().
  const ByteView body = *bytes.sub(0, h.length - 4);
  // The SID is checked only when it has a length. The data slice is always checked, even when it
  // is empty.
  if (sidLength != 0) {
    const auto sid = body.sub(sidOffset, sidLength);
    if (!sid) return std::nullopt;
    h.userSid = *sid;
  }
  const auto data = body.sub(dataOffset, dataLength);
  if (!data) return std::nullopt;
  h.data = *data;
  // An offset outside this range leaves stringOffset at 0. readInsertionStrings then returns no
  // strings, since 0 is below the fixed size.
  if (stringOffset >= kRecordFixedSize && stringOffset <= body.size()) h.stringOffset = stringOffset;
  return h;
}

void readSourceName(ByteView record, const EventLogRecordHeader& header, std::u16string& name) {
  name.clear();
  // This guard repeats the header check, because `header` may not come from
  // readEventLogRecordHeader.
  if (header.length < kRecordFixedSize + 4) return;
  if (const auto body = record.sub(0, header.length - 4)) body->utf16zInto(name, kRecordFixedSize);
}

std::vector<std::u16string> readInsertionStrings(ByteView record, std::uint32_t length, std::uint32_t stringOffset,
                                                 std::uint16_t count) {
  std::vector<std::u16string> strings;
  if (length < kRecordFixedSize + 4 || stringOffset < kRecordFixedSize) return strings;
  const auto body = record.sub(0, length - 4);
  if (!body) return strings;
  // Each step moves past the string and its NUL in bytes. It stops after `count` strings or at the
  // end of the body.
  for (std::size_t at = stringOffset; strings.size() < count && at < body->size();) {
    strings.push_back(body->utf16z(at));
    at += 2 * (strings.back().size() + 1);
  }
  return strings;
}

std::optional<EventLogRecordView> parseEventLogRecord(ByteView record) {
  const auto h = readEventLogRecordHeader(record);
  if (!h) return std::nullopt;
  EventLogRecordView v;
  static_cast<EventLogRecordHeader&>(v) = *h;
  readSourceName(record, *h, v.sourceName);
  // The length was checked against the record size, so this cannot fail.
  const ByteView body = *record.sub(0, h->length - 4);
  // The computer name starts right after the source name and its NUL.
  v.computerName = body.utf16z(kRecordFixedSize + 2 * (v.sourceName.size() + 1));
  v.strings = readInsertionStrings(record, h->length, h->stringOffset, h->numStrings);
  return v;
}

}  // namespace korvane::formats::evt
