#pragma once
// A class or folder identifier as the shell stores it (16 bytes, the first three fields little
// endian), and its registry spelling "{20D04FE0-3AEA-1069-A2D8-08002B30309D}".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/common/ByteView.h"

namespace korvane::formats::idlist {

struct Guid {
  std::array<std::uint8_t, 16> bytes{};  // as stored

  bool operator==(const Guid&) const = default;

  // The 16 stored bytes at `offset`, or nothing when they do not fit.
  static std::optional<Guid> read(ByteView view, std::size_t offset);
  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either letter case); nothing when malformed.
  static std::optional<Guid> parse(std::string_view text);

  // Upper-case text in braces.
  std::string text() const;
  std::u16string text16() const;
};

}  // namespace korvane::formats::idlist
