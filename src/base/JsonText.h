#pragma once
// JSON string literals, for the JSON Lines export and the inspection tool's output.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

// Appends a JSON string: the text inside double quotes, with the double quote, the backslash
// and every control character below U+0020 escaped ("\n", "\t", "\u001b" ...).
void appendJsonString(std::u16string& out, std::u16string_view text);
// The same over UTF-8 text (bytes from 0x80 up pass through as they are).
void appendJsonString(std::string& out, std::string_view utf8);
// The same from UTF-16 text to UTF-8 in one pass: what appendJsonString(out, toUtf8(text))
// gives (an unpaired surrogate becomes U+FFFD).
void appendJsonString(std::string& out, std::u16string_view text);

// The literal written at `out`, which has room for maxJsonStringSize(text.size()) bytes;
// answers the end. For writers that quote straight into their own output buffer.
char* writeJsonString(char* out, std::string_view utf8);
char* writeJsonString(char* out, std::u16string_view text);
// Six bytes for each unit ("\u001f"; a UTF-16 unit gives at most three bytes of UTF-8) and
// the two quotes.
inline constexpr std::size_t maxJsonStringSize(std::size_t units) { return 6 * units + 2; }

}  // namespace korvane
