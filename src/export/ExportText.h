#pragma once
// The text rules of the export formats: HTML and XML escaping, comma-delimited cells, element
// names, colour texts and gradients, fixed-width fields, and the progress text.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "export/CellStyle.h"

namespace korvane::exporting {

// Appends the text for an HTML cell: "<" "&lt;", ">" "&gt;", a double quote "&quot;", "&"
// "&amp;", a line feed "<br>"; every other character (carriage returns too) as it is.
void appendHtmlEscaped(std::u16string& out, std::u16string_view text);
// Appends the text of an XML element: the same entities, but a line feed stays a line feed,
// and characters XML 1.0 does not allow (controls other than tab, line feed and carriage
// return, unpaired surrogates, U+FFFE and U+FFFF) are left out, so the document stays
// well-formed whatever a cell holds.
void appendXmlEscaped(std::u16string& out, std::u16string_view text);
// Appends one comma-delimited cell: inside double quotes, each inner double quote written
// twice, when it holds a comma, a double quote or a line break; as it is otherwise.
void appendCsvCell(std::u16string& out, std::u16string_view text);

// The element name of a title: spaces, "\", "/", "(" and ")" become "_" and the text is
// lower-cased (A-Z only). Any other character that an XML name cannot hold also becomes "_",
// and a name that could not start an element gets a leading "_" ("" gives "_").
std::u16string xmlTagName(std::u16string_view title);

// Six upper-case hexadecimal digits: red, green, blue (0xE0E0E0 gives "E0E0E0").
std::u16string colorText(Color color);

// The colour at `position` of a gradient over `span` positions through the colours of `table`
// (one colour: that colour, whatever the position). Each byte is a + (b - a) * f, truncated.
Color gradient(double position, double span, std::span<const Color> table);

// The text padded with spaces to `width` characters, or cut to `width` characters (a cut that
// would split a surrogate pair cuts before it and pads instead).
std::u16string fixedWidth(std::u16string_view text, std::size_t width);
void appendFixedWidth(std::u16string& out, std::u16string_view text, std::size_t width);
// At least `width` characters: the text, padded with spaces; a longer text is kept whole.
std::u16string paddedRight(std::u16string_view text, std::size_t width);
void appendPaddedRight(std::u16string& out, std::u16string_view text, std::size_t width);

// A progress format ("Loading... %d") filled with `count`: "%d", "%i" and "%u" give the
// number, "%%" a percent sign; at most 255 characters are kept.
std::u16string formatCount(std::u16string_view format, long long count);

}  // namespace korvane::exporting
