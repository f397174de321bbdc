#pragma once
// Element, attribute and entity names. A name is stored once per chunk (next-name offset, hash,
// character count, UTF-16LE characters, NUL) and referred to by its offset in the chunk; the
// first use in a chunk carries it inline.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/common/ByteView.h"

namespace korvane::formats::evtx {

// The names the event views look for, recognised once when a template is parsed.
enum class NameId : std::uint8_t {
  other,
  event,
  system,
  provider,
  eventId,
  version,
  level,
  task,
  opcode,
  keywords,
  timeCreated,
  eventRecordId,
  correlation,
  execution,
  channel,
  computer,
  security,
  eventData,
  userData,
  data,
  binary,
  // attributes
  name,
  guid,
  eventSourceName,
  qualifiers,
  systemTime,
  userId,
};

// A name's UTF-16LE characters inside the chunk (checked to lie inside it when read).
struct NameRef {
  const std::uint8_t* chars = nullptr;
  std::uint16_t length = 0;
  NameId id = NameId::other;

  std::u16string text() const;
  bool equals(std::string_view ascii) const;
};

// Size in bytes of the name structure at `offset` of the chunk, and the name; nothing when it
// does not fit.
struct NameRead {
  NameRef name;
  std::size_t size = 0;
};
std::optional<NameRead> readName(ByteView chunk, std::size_t offset);

}  // namespace korvane::formats::evtx
