#pragma once
// The fixed-buffer string operations every module shares. Buffers are std::u16string with the
// capacity (in characters, terminator included) the caller would have had: copies into them are
// cut, never refused.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane {

inline constexpr std::size_t kPathCapacity = 260;  // 259 characters kept

// At most capacity - 1 characters of `source`.
void copyBounded(std::u16string& destination, std::size_t capacity, std::u16string_view source);
std::u16string bounded(std::u16string_view source, std::size_t capacity);
// A backslash at the end unless the path is empty or already ends with one.
void appendBackslash(std::u16string& path);
// folder + "\" (unless present) + name. Callers check the combined length against their buffer.
void joinPath(std::u16string& destination, std::u16string_view folder, std::u16string_view name);
std::u16string joinPath(std::u16string_view folder, std::u16string_view name);
// Appends `text` only when the result stays below `limit` characters.
void appendBounded(std::u16string& destination, std::u16string_view text, std::size_t limit);
// Without leading and trailing U+0020 (other white space stays).
std::u16string trimSpaces(std::u16string_view source);

// Takes the next token from `position` (advanced past its separator). `separators` end a token
// outside quotes; `quotes` (possibly empty) switch quoting on and off. False only when `position`
// is already at the end of `text`.
bool nextToken(std::u16string_view text, std::size_t& position, std::u16string& destination, std::size_t capacity,
               std::u16string_view separators, std::u16string_view quotes);

// Takes the next component of a backslash-separated path ("A\\B\\C"), passing over empty ones;
// false at the end.
bool nextPathComponent(std::u16string_view& path, std::u16string_view& component);

// Position of the first occurrence of `needle`, or -1; an empty needle is found at 0.
std::ptrdiff_t findText(std::u16string_view haystack, std::u16string_view needle);
// The same, the letters A-Z matching a-z.
std::ptrdiff_t findTextNoCase(std::u16string_view haystack, std::u16string_view needle);

}  // namespace korvane
