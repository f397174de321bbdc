/*
 * Reads a chunk's name structures in place, giving each a NameRef that points at its UTF-16LE
 * characters, and tags a name that exactly matches one of the table's well-known names with its
 * NameId. readName does the bounds check and the tagging, and NameRef's text and equals read the
 * characters it points at.
 */
#include "formats/evtx/Names.h"

#include <array>
#include <utility>

namespace korvane::formats::evtx {
namespace {

// readName searches this table in order and stops at the first exact, case-sensitive match; a name
// matching no entry keeps NameId::other.
constexpr std::array<std::pair<std::string_view, NameId>, 26> kWellKnown{{
    {"Event", NameId::event},
    {"System", NameId::system},
    {"Provider", NameId::provider},
    {"EventID", NameId::eventId},
    {"Version", NameId::version},
    {"Level", NameId::level},
    {"Task", NameId::task},
    {"Opcode", NameId::opcode},
    {"Keywords", NameId::keywords},
    {"TimeCreated", NameId::timeCreated},
    {"EventRecordID", NameId::eventRecordId},
    {"Correlation", NameId::correlation},
    {"Execution", NameId::execution},
    {"Channel", NameId::channel},
    {"Computer", NameId::computer},
    {"Security", NameId::security},
    {"EventData", NameId::eventData},
    {"UserData", NameId::userData},
    {"Data", NameId::data},
    {"Binary", NameId::binary},
    {"Name", NameId::name},
    {"Guid", NameId::guid},
    {"EventSourceName", NameId::eventSourceName},
    {"Qualifiers", NameId::qualifiers},
    {"SystemTime", NameId::systemTime},
    {"UserID", NameId::userId},
}};

}  // namespace

std::u16string NameRef::text() const {
  std::u16string out(length, u'\0');
  // Each character is built low byte first, so the bytes 0x45 0x00 give u'E'.
  for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>(chars[2 * i] | (chars[2 * i + 1] << 8));
  return out;
}

bool NameRef::equals(std::string_view ascii) const {
  if (ascii.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (chars[2 * i + 1] != 0 || chars[2 * i] != static_cast<std::uint8_t>(ascii[i])) return false;
  return true;
}

std::optional<NameRead> readName(ByteView chunk, std::size_t offset) {
  // The character count sits 6 bytes in, after the next-name offset and the hash; the characters
  // begin 8 bytes in.
  const auto count = chunk.u16(offset + 6);
  if (!count || !chunk.has(offset + 8, std::size_t{*count} * 2)) return std::nullopt;
  NameRead read;
  read.name.chars = chunk.data() + offset + 8;
  read.name.length = *count;
  // For "Event", 5 characters: 8 + 10 + 2 = 20 bytes.
  read.size = 8 + std::size_t{*count} * 2 + 2;  // with its NUL
  for (const auto& [text, id] : kWellKnown) {
    if (read.name.equals(text)) {
      read.name.id = id;
      break;
    }
  }
  return read;
}

}  // namespace korvane::formats::evtx
