#pragma once
// UTF-16 text helpers: conversions at the edges and the ASCII-only case folding the program
// uses everywhere ("ignoring case" folds A-Z only, as _wcsicmp in the default locale).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

inline constexpr char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// _wcsicmp: negative, zero or positive.
int compareNoCase(std::u16string_view a, std::u16string_view b);
// _wcsnicmp over at most n characters.
int compareNoCaseN(std::u16string_view a, std::u16string_view b, std::size_t n);
inline bool equalsNoCase(std::u16string_view a, std::u16string_view b) { return compareNoCase(a, b) == 0; }
bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix);
bool endsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
// The same written at `out`, which has room for maxUtf8Size(text.size()) bytes; answers the end.
// For writers that convert straight into their own output buffer.
char* writeUtf8(char* out, std::u16string_view text);
inline constexpr std::size_t maxUtf8Size(std::size_t units) { return 3 * units; }
// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);
// Text of ASCII literals and numbers.
std::u16string fromAscii(std::string_view text);

// The ANSI code page used offline (Windows-1252, as Windows maps it: the five undefined
// bytes become the C1 controls of the same value).
std::u16string fromWindows1252(std::span<const std::uint8_t> bytes);
// Characters outside the code page become '?', as WideCharToMultiByte does by default.
std::string toWindows1252(std::u16string_view text);

// Text up to the first NUL (or the whole view when there is none).
std::u16string_view untilNul(std::u16string_view text);

}  // namespace korvane
