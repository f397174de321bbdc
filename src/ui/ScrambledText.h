#pragma once
// Texts kept in the program only in scrambled form (the status link, the About texts): each
// stored byte gives one character, combined with a key byte and with a value that falls by one
// per character; the text ends at the first zero byte. Scrambled while compiling.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace korvane::ui {

inline constexpr std::uint8_t kScrambleKey = 0x5A;
inline constexpr std::uint8_t kScrambleStart = 0xC7;

constexpr std::uint8_t scrambleMask(std::size_t index) {
  return static_cast<std::uint8_t>(kScrambleKey ^ static_cast<std::uint8_t>(kScrambleStart - index));
}

template <std::size_t N>
consteval std::array<std::uint8_t, N> scramble(const char (&text)[N]) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i + 1 < N; ++i) {
    bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(text[i]) ^ scrambleMask(i));
    if (bytes[i] == 0) throw "this character would be stored as the end of the text";
  }
  return bytes;
}

inline std::u16string unscrambleText(std::span<const std::uint8_t> bytes) {
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i)
    text.push_back(static_cast<char16_t>(bytes[i] ^ scrambleMask(i)));
  return text;
}

}  // namespace korvane::ui
