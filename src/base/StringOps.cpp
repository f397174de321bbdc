/*
 * Implements the bounded string helpers over std::u16string. Copies keep at most capacity - 1
 * characters, and joins put one backslash between folder and name. The scanners nextToken and
 * nextPathComponent advance a position or view held by the caller, so repeated calls walk through
 * a text. Case-insensitive search folds A-Z only, through foldAscii.
 */
#include "base/StringOps.h"

#include <algorithm>

#include "base/Text.h"

namespace korvane {

void copyBounded(std::u16string& destination, std::size_t capacity, std::u16string_view source) {
  // A capacity of 0 keeps nothing; a capacity of 260 keeps 259 characters.
  destination.assign(source.substr(0, capacity == 0 ? 0 : capacity - 1));
}

std::u16string bounded(std::u16string_view source, std::size_t capacity) {
  std::u16string text;
  copyBounded(text, capacity, source);
  return text;
}

void appendBackslash(std::u16string& path) {
  if (!path.empty() && path.back() != u'\\') path += u'\\';
}

void joinPath(std::u16string& destination, std::u16string_view folder, std::u16string_view name) {
  std::u16string joined(folder);
  appendBackslash(joined);
  joined += name;
  destination = std::move(joined);
}

std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string joined;
  joinPath(joined, folder, name);
  return joined;
}

void appendBounded(std::u16string& destination, std::u16string_view text, std::size_t limit) {
  // All or nothing: with 250 characters held and a limit of 260, a 10-character text is not
  // appended, not even in part.
  if (destination.size() + text.size() < limit) destination += text;
}

std::u16string trimSpaces(std::u16string_view source) {
  const auto first = source.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = source.find_last_not_of(u' ');
  return std::u16string(source.substr(first, last - first + 1));
}

bool nextToken(std::u16string_view text, std::size_t& position, std::u16string& destination, std::size_t capacity,
               std::u16string_view separators, std::u16string_view quotes) {
  if (position >= text.size()) return false;
  bool inQuotes = false;
  std::size_t firstOpen = std::u16string_view::npos, lastClose = std::u16string_view::npos;
  std::size_t end = position;
  for (; end < text.size(); ++end) {
    const char16_t c = text[end];
    if (quotes.find(c) != std::u16string_view::npos) {
      inQuotes = !inQuotes;
      if (inQuotes && firstOpen == std::u16string_view::npos) firstOpen = end;
      if (!inQuotes) lastClose = end;
      continue;
    }
    if (!inQuotes && separators.find(c) != std::u16string_view::npos) break;
  }
  std::u16string_view token = text.substr(position, end - position);
  // When a quoted pair exists, only what lies between the first opening quote and the last closing
  // quote is kept, and text around them is dropped. With separator ',' and quote '"', the span `
  // "b c" ` gives `b c`.
  if (firstOpen != std::u16string_view::npos && lastClose != std::u16string_view::npos && lastClose > firstOpen)
    token = text.substr(firstOpen + 1, lastClose - firstOpen - 1);
  // The cut comes before the trim, so leading spaces count against the capacity.
  destination = trimSpaces(token.substr(0, capacity == 0 ? 0 : capacity - 1));
  // The position moves past the separator. A trailing separator leaves it at the end, so "a,"
  // yields one token and no empty second one.
  position = end < text.size() ? end + 1 : text.size();
  return true;
}

std::ptrdiff_t findText(std::u16string_view haystack, std::u16string_view needle) {
  const auto at = haystack.find(needle);
  return at == std::u16string_view::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

std::ptrdiff_t findTextNoCase(std::u16string_view haystack, std::u16string_view needle) {
  if (needle.size() > haystack.size()) return -1;
  for (std::size_t start = 0; start + needle.size() <= haystack.size(); ++start) {
    // Tries every start position; an empty needle matches at 0.
    std::size_t i = 0;
    while (i < needle.size() && foldAscii(haystack[start + i]) == foldAscii(needle[i])) ++i;
    if (i == needle.size()) return static_cast<std::ptrdiff_t>(start);
  }
  return -1;
}

bool nextPathComponent(std::u16string_view& path, std::u16string_view& component) {
  while (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  if (path.empty()) return false;
  // find gives npos when no backslash is left, and min turns that into the rest of the path.
  const std::size_t end = std::min(path.find(u'\\'), path.size());
  component = path.substr(0, end);
  path.remove_prefix(end);
  return true;
}

}  // namespace korvane
