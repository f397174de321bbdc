#pragma once
// Substitution values: a type and its bytes, and the text Windows shows for each type.

#include <cstdint>
#include <optional>
#include <string>

#include "base/Types.h"
#include "formats/common/ByteView.h"
#include "formats/evtx/TextBuffer.h"
#include "formats/evtx/Tokens.h"

namespace korvane::formats::evtx {

struct Value {
  std::uint8_t type = value_type::null;
  ByteView bytes;

  bool isArray() const { return (type & value_type::arrayFlag) != 0; }
  std::uint8_t itemType() const { return type & 0x7F; }
};

// How text is escaped for XML: not at all, as element content (& < >), or as an attribute value
// between single quotes (& < > ' ").
enum class Escape { none, text, attribute };

// Appends the value as EvtRender shows it: integers in decimal, hexadecimal types as 0x3e7,
// booleans as true/false, GUIDs as {XXXXXXXX-...} in capitals, SIDs as S-1-5-18, times as
// 2016-07-08T18:12:51.681640600Z, binary as capital hexadecimal digits, strings up to their
// first NUL. Array items are joined with ", ".
// (Out: std::u16string or TextBuffer.)
template <class Out>
void appendValueText(Out& out, const Value& value, Escape escape);
std::u16string valueText(const Value& value);

// The items of an array value, one at a time (a non-array value is its own single item).
class ArrayItems {
 public:
  explicit ArrayItems(const Value& value);
  bool next(Value& item);

 private:
  Value value_;
  std::size_t position_ = 0;
  bool single_ = false;
};

// Integer types (signed ones sign-extended, booleans, sizes, hexadecimal types) as 64 bits;
// nothing for other types or a wrong size.
std::optional<std::uint64_t> valueAsInteger(const Value& value);
// A FILETIME value, or a SYSTEMTIME converted; nothing for other types.
std::optional<FileTime> valueAsFileTime(const Value& value);

// Appends a number in decimal.
template <class Out>
void appendDecimal(Out& out, std::uint64_t value);

// Appends `chars` UTF-16LE characters, escaped as asked, stopping at a NUL.
template <class Out>
void appendUtf16(Out& out, const std::uint8_t* chars, std::size_t count, Escape escape);

}  // namespace korvane::formats::evtx
