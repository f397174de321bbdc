#pragma once
// JSON string literals, for the JSON Lines export and the inspection tool's output.

#include <string>
#include <string_view>

namespace korvane {

// Appends a JSON string: the text inside double quotes, with the double quote, the backslash
// and every control character below U+0020 escaped ("\n", "\t", "\u001b" ...).
void appendJsonString(std::u16string& out, std::u16string_view text);
// The same over UTF-8 text (bytes from 0x80 up pass through as they are).
void appendJsonString(std::string& out, std::string_view utf8);

}  // namespace korvane
