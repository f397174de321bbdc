#include "formats/evt/EventLogRecord.h"

using namespace std::string_view_literals;

namespace korvane::formats::evt {
namespace {

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
  out[at] = static_cast<std::uint8_t>(v);
  out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void appendText(std::vector<std::uint8_t>& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
}

void padToDword(std::vector<std::uint8_t>& out, std::size_t start) {
  while ((out.size() - start) % 4 != 0) out.push_back(0);
}

}  // namespace

std::uint32_t appendEventLogRecord(const EventLogRecordParts& p, std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + kRecordFixedSize, 0);
  appendText(out, p.sourceName);
  appendText(out, u"\0"sv);
  appendText(out, p.computerName);
  appendText(out, u"\0"sv);
  padToDword(out, start);
  const std::size_t sidOffset = out.size() - start;
  out.insert(out.end(), p.userSid.begin(), p.userSid.end());
  const std::size_t stringOffset = out.size() - start;
  appendText(out, p.strings);
  const std::size_t dataOffset = out.size() - start;
  out.insert(out.end(), p.data.begin(), p.data.end());
  padToDword(out, start);
  const auto length = static_cast<std::uint32_t>(out.size() - start + 4);
  out.resize(out.size() + 4);
  put32(out, out.size() - 4, length);

  put32(out, start + 0, length);
  put32(out, start + 4, kRecordSignature);
  put32(out, start + 8, p.recordNumber);
  put32(out, start + 12, p.timeGenerated);
  put32(out, start + 16, p.timeWritten);
  put32(out, start + 20, p.eventId);
  put16(out, start + 24, p.eventType);
  put16(out, start + 26, p.stringCount);
  put16(out, start + 28, p.eventCategory);
  put16(out, start + 30, 0);
  put32(out, start + 32, 0);
  put32(out, start + 36, static_cast<std::uint32_t>(stringOffset));
  put32(out, start + 40, static_cast<std::uint32_t>(p.userSid.size()));
  put32(out, start + 44, static_cast<std::uint32_t>(p.userSid.empty() ? 0 : sidOffset));
  put32(out, start + 48, static_cast<std::uint32_t>(p.data.size()));
  put32(out, start + 52, static_cast<std::uint32_t>(dataOffset));
  return length;
}

std::optional<EventLogRecordView> parseEventLogRecord(ByteView record) {
  ByteCursor c(record);
  EventLogRecordView v;
  v.length = c.u32();
  const std::uint32_t signature = c.u32();
  v.recordNumber = c.u32();
  v.timeGenerated = c.u32();
  v.timeWritten = c.u32();
  v.eventId = c.u32();
  v.eventType = c.u16();
  v.numStrings = c.u16();
  v.eventCategory = c.u16();
  c.skip(6);  // reserved flags, closing record number
  const std::uint32_t stringOffset = c.u32();
  const std::uint32_t sidLength = c.u32();
  const std::uint32_t sidOffset = c.u32();
  const std::uint32_t dataLength = c.u32();
  const std::uint32_t dataOffset = c.u32();
  if (!c.ok() || signature != kRecordSignature || v.length < kRecordFixedSize + 4 || v.length > record.size() ||
      record.u32(v.length - 4) != v.length)
    return std::nullopt;
  const ByteView body = *record.sub(0, v.length - 4);
  v.sourceName = body.utf16z(kRecordFixedSize);
  v.computerName = body.utf16z(kRecordFixedSize + 2 * (v.sourceName.size() + 1));
  if (sidLength != 0) {
    const auto sid = body.sub(sidOffset, sidLength);
    if (!sid) return std::nullopt;
    v.userSid = *sid;
  }
  const auto data = body.sub(dataOffset, dataLength);
  if (!data) return std::nullopt;
  v.data = *data;
  std::size_t at = stringOffset;
  for (std::uint16_t i = 0; i < v.numStrings && at < body.size(); ++i) {
    std::u16string s = body.utf16z(at);
    at += 2 * (s.size() + 1);
    v.strings.push_back(std::move(s));
  }
  return v;
}

}  // namespace korvane::formats::evt
