/*
 * Writes one table row at a time in each export format, reading columns, titles, cell texts and
 * styles only through the ExportTable interface. writeRow picks the writer for the format given at
 * construction. The free HTML helpers and the title, header and footer writers supply the text
 * around the rows, and whoever walks the rows calls them. Each writer builds its text in a local
 * or the reusable line_ buffer and passes it to ExportOutput::writeText in one call, returning
 * that call's result. XML element names and vertical HTML title cells are built once and reused
 * while the column count stays the same.
 */
#include "export/RowWriter.h"

#include <utility>

#include "base/JsonText.h"
#include "base/Text.h"
#include "export/AnsiCodePage.h"
#include "export/ExportText.h"

namespace korvane::exporting {
namespace {

// The line end of the non-timeline formats; the timeline title line and records end with a bare
// line feed.
constexpr std::u16string_view kLineEnd = u"\r\n";
// Titles in the text format are padded to this width: "Name" gets 14 spaces before ": ".
constexpr std::size_t kTextTitleWidth = 18;

std::u16string number(long long value) { return fromAscii(std::to_string(value)); }

// The attribute comes with its leading space, or is empty, so callers paste it straight after
// "<tr" or "<td".
std::u16string htmlHeaderBackgroundAttribute(const ExportTable& table) {
  const Color background = table.htmlHeaderBackground();
  return background == kNoColor ? std::u16string() : u" bgcolor=\"" + colorText(background) + u"\"";
}

std::u16string escapedTitle(const ExportTable& table, int column) {
  std::u16string title;
  appendHtmlEscaped(title, table.columnTitle(column));
  return title;
}

}  // namespace

// ---- HTML page helpers -----------------------------------------------------------------------

bool writeHtmlPageHead(ExportOutput& out, std::u16string_view title, std::u16string_view meta,
                       std::u16string_view rightToLeft) {
  // The title is escaped once and used twice, in <title> and <h3>; meta and rightToLeft go in as
  // given, unescaped.
  std::u16string escaped;
  appendHtmlEscaped(escaped, title);
  std::u16string head = u"<html><head>";
  head += meta;
  head += u"<title>" + escaped + u"</title></head>\r\n<body>\r\n";
  head += rightToLeft;
  head += u" <h3>" + escaped + u"</h3>\r\n";
  return out.writeText(head);
}

bool writeHtmlTableHead(ExportOutput& out, const ExportTable& table) {
  std::u16string head = u"<table border=\"1\" cellpadding=\"5\"><tr" + htmlHeaderBackgroundAttribute(table) + u">\r\n";
  const Color textColor = table.htmlHeaderTextColor();
  // The font tags are built once for the table and wrap every title.
  const std::u16string fontOpen =
      textColor == kNoColor ? std::u16string() : u"<font color=\"" + colorText(textColor) + u"\">";
  const std::u16string fontClose = textColor == kNoColor ? std::u16string() : u"</font>";
  for (int column : table.visibleColumns())
    head += u"<th>" + fontOpen + escapedTitle(table, column) + fontClose + u"\r\n";
  return out.writeText(head);
}

// ---- Rows ------------------------------------------------------------------------------------

RowWriter::RowWriter(const ExportTable& table, ExportFormat format, std::vector<TimelineField> timelineFields)
    : table_(table), format_(format), timelineFields_(std::move(timelineFields)) {}

std::u16string_view RowWriter::cellText(std::size_t row, int column) {
  // getText may fill the scratch string or return a view of its own text. Either way the view is
  // good only until the next cellText call, so each writer appends it before asking for another
  // cell.
  cellText_.clear();
  return table_.getText(row, column, cellText_);
}

bool RowWriter::writeXmlHeader(ExportOutput& out) {
  std::u16string head = u"<?xml version=\"1.0\" ";
  // A Unicode output gets no encoding attribute; any other output declares the ANSI code page's
  // name.
  if (!out.isUnicode()) head += u"encoding=\"" + fromAscii(ansiCodePageName()) + u"\" ";
  head += u"?>\r\n<";
  head += xmlTagName(table_.xmlRootName());
  head += u">\r\n";
  return out.writeText(head);
}

bool RowWriter::writeXmlFooter(ExportOutput& out) {
  // The root name goes through xmlTagName as in writeXmlHeader, so the end tag matches the start
  // tag.
  return out.writeText(u"</" + xmlTagName(table_.xmlRootName()) + u">\r\n");
}

bool RowWriter::writeRow(ExportOutput& out, std::size_t row) {
  switch (format_) {
    case ExportFormat::Text: return writeTextBlock(out, row);
    case ExportFormat::TabDelimited:
    case ExportFormat::CommaDelimited: return writeDelimited(out, row);
    case ExportFormat::Tabular: return writeTabular(out, row);
    case ExportFormat::HtmlHorizontal: return writeHtmlHorizontal(out, row);
    case ExportFormat::HtmlVertical: return writeHtmlVertical(out, row);
    case ExportFormat::Xml: return writeXmlItem(out, row);
    case ExportFormat::JsonLines:
    case ExportFormat::TimelineCsv: return writeTimelineRecord(out, row);
  }
  // Reached only for a value outside the listed formats; nothing is written.
  return false;
}

bool RowWriter::writeTitleLine(ExportOutput& out) {
  line_.clear();
  bool first = true;
  for (int column : table_.visibleColumns()) {
    const std::u16string_view title = table_.columnTitle(column);
    // Tab-delimited titles are unquoted and each is followed by a tab, the last one too.
    // Comma-delimited titles are quoted as needed and separated only between titles, so titles A
    // and B give "A\tB\t" against "A,B".
    if (format_ == ExportFormat::TabDelimited) {
      line_ += title;
      line_ += u'\t';
    } else {
      if (!first) line_ += u',';
      appendCsvCell(line_, title);
    }
    first = false;
  }
  line_ += kLineEnd;
  return out.writeText(line_);
}

bool RowWriter::writeTextBlock(ExportOutput& out, std::size_t row) {
  // Fifty '=' and a line end, made once; it opens and closes each block, and an empty line
  // follows.
  static const std::u16string separator = std::u16string(50, u'=') + u"\r\n";
  line_ = separator;
  for (int column : table_.visibleColumns()) {
    appendPaddedRight(line_, table_.columnTitle(column), kTextTitleWidth);
    line_ += u": ";
    line_ += cellText(row, column);
    line_ += kLineEnd;
  }
  line_ += separator;
  line_ += kLineEnd;
  return out.writeText(line_);
}

bool RowWriter::writeDelimited(ExportOutput& out, std::size_t row) {
  line_.clear();
  bool first = true;
  for (int column : table_.visibleColumns()) {
    const std::u16string_view text = cellText(row, column);
    if (format_ == ExportFormat::TabDelimited) {
      line_ += text;
      line_ += u'\t';
    } else {
      if (!first) line_ += u',';
      appendCsvCell(line_, text);
    }
    first = false;
  }
  line_ += kLineEnd;
  return out.writeText(line_);
}

bool RowWriter::writeTabular(ExportOutput& out, std::size_t row) {
  line_.clear();
  for (int column : table_.visibleColumns()) {
    // textWidth is looked up by column index, not display position. Zero or a negative width gives
    // an empty field, and a space follows every field.
    const int width = table_.exportColumns()[static_cast<std::size_t>(column)].textWidth;
    appendFixedWidth(line_, cellText(row, column), width > 0 ? static_cast<std::size_t>(width) : 0);
    line_ += u' ';
  }
  line_ += kLineEnd;
  return out.writeText(line_);
}

const std::u16string& RowWriter::htmlCell(int displayPosition, std::size_t row, int column, Color& background) {
  // Order matters: the text is escaped first, postProcessCell then sees and may change the escaped
  // text, and the &nbsp; check runs on its result.
  cellHtml_.clear();
  appendHtmlEscaped(cellHtml_, cellText(row, column));
  table_.postProcessCell(cellHtml_, row, column);
  if (cellHtml_.empty() || cellHtml_.front() == u' ') cellHtml_ += u"&nbsp;";

  CellStyle style;
  // The style is asked for by display position. Only the background goes back to the caller; the
  // size, colour and bold wrap the text here.
  table_.cellStyle(format_, displayPosition, row, style);
  background = style.background;
  const bool font = style.textColor != kNoColor || style.fontSize > 0;
  // With no font size, no colour and no bold, the text is returned unwrapped. Size 3 with bold
  // gives <font size="3"><b>text</b></font>.
  if (!font && !style.bold) return cellHtml_;
  std::u16string styled;
  if (font) {
    styled = u"<font";
    if (style.fontSize > 0) styled += u" size=\"" + number(style.fontSize) + u"\"";
    if (style.textColor != kNoColor) styled += u" color=\"#" + colorText(style.textColor) + u"\"";
    styled += u'>';
  }
  if (style.bold) styled += u"<b>" + cellHtml_ + u"</b>";
  else styled += cellHtml_;
  if (font) styled += u"</font>";
  // The returned reference points into cellHtml_ and changes with the next htmlCell call, so each
  // caller appends it before moving to the next column.
  cellHtml_.swap(styled);
  return cellHtml_;
}

bool RowWriter::writeHtmlHorizontal(ExportOutput& out, std::size_t row) {
  const std::span<const int> visible = table_.visibleColumns();
  line_ = u"<tr>";
  for (std::size_t p = 0; p < visible.size(); ++p) {
    const int column = visible[p];
    Color background = kNoColor;
    const std::u16string& cell = htmlCell(static_cast<int>(p), row, column, background);
    // The colour goes after '#' unquoted, as six digits from colorText; htmlCell must run first
    // because it sets the background.
    line_ += u"<td bgcolor=#";
    line_ += colorText(background);
    if (table_.exportColumns()[static_cast<std::size_t>(column)].noWrap) line_ += u" nowrap";
    line_ += u'>';
    line_ += cell;
  }
  line_ += kLineEnd;
  return out.writeText(line_);
}

bool RowWriter::writeHtmlVertical(ExportOutput& out, std::size_t row) {
  const std::span<const int> visible = table_.visibleColumns();
  // The cache is rebuilt whenever the visible column count differs from the cached one, which
  // includes the first row.
  if (verticalTitles_.size() != visible.size()) {
    // The title cell of each line is the same in every row.
    const std::u16string headerBackground = htmlHeaderBackgroundAttribute(table_);
    const Color titleColor = table_.htmlHeaderTextColor();
    verticalTitles_.clear();
    for (const int column : visible) {
      std::u16string title = escapedTitle(table_, column);
      if (titleColor != kNoColor) title = u"<font color=\"" + colorText(titleColor) + u"\">" + title + u"</font>";
      // Each title cell ends with an open "<td bgcolor=#", so the row loop only appends the colour
      // digits, the nowrap and the cell.
      verticalTitles_.push_back(u"<tr><td" + headerBackground + u" nowrap><b>" + title + u"</b><td bgcolor=#");
    }
  }
  // Each row becomes its own two-column table, titles left and values right, followed by a
  // paragraph break.
  line_ = u"<table border=\"1\" cellpadding=\"5\">\r\n";
  for (std::size_t p = 0; p < visible.size(); ++p) {
    const int column = visible[p];
    Color background = kNoColor;
    const std::u16string& cell = htmlCell(static_cast<int>(p), row, column, background);
    line_ += verticalTitles_[p];
    line_ += colorText(background);
    if (table_.exportColumns()[static_cast<std::size_t>(column)].noWrap) line_ += u" nowrap";
    line_ += u'>';
    line_ += cell;
    line_ += kLineEnd;
  }
  line_ += u"</table><p>\r\n";
  return out.writeText(line_);
}

bool RowWriter::writeXmlItem(ExportOutput& out, std::size_t row) {
  const std::vector<ExportColumnInfo>& columns = table_.exportColumns();
  // Names cover every column by index, not just the visible ones. They come from the built-in
  // title, so they do not change with a language file, and they are rebuilt when the column count
  // changes.
  if (xmlTags_.size() != columns.size()) {
    xmlTags_.clear();
    for (const ExportColumnInfo& column : columns) xmlTags_.push_back(xmlTagName(column.title));
  }
  line_ = u"<item>\r\n";
  for (int column : table_.visibleColumns()) {
    const std::u16string& tag = xmlTags_[static_cast<std::size_t>(column)];
    line_ += u'<';
    line_ += tag;
    line_ += u'>';
    // Only the cell text is escaped here; the element names come from xmlTagName.
    appendXmlEscaped(line_, cellText(row, column));
    line_ += u"</";
    line_ += tag;
    line_ += u">\r\n";
  }
  line_ += u"</item>\r\n";
  return out.writeText(line_);
}

// ---- Timeline records ------------------------------------------------------------------------

bool RowWriter::writeTimelineTitleLine(ExportOutput& out) {
  line_.clear();
  for (std::size_t f = 0; f < timelineFields_.size(); ++f) {
    if (f > 0) line_ += u',';
    appendCsvCell(line_, timelineFields_[f].name);
  }
  // A bare line feed, as in writeTimelineRecord, not the "\r\n" of the other formats.
  line_ += u'\n';
  return out.writeText(line_);
}

bool RowWriter::writeTimelineRecord(ExportOutput& out, std::size_t row) {
  // With no fields, nothing is written and false is returned.
  if (timelineFields_.empty()) return false;
  table_.timelineValues(row, timelineValues_);
  // The table may give fewer or more values than there are fields. Resizing pads the missing ones
  // with empty text or drops the extras, so the loops below can index every field.
  timelineValues_.resize(timelineFields_.size());
  line_.clear();
  if (format_ == ExportFormat::JsonLines) {
    line_ += u'{';
    bool first = true;
    for (std::size_t f = 0; f < timelineFields_.size(); ++f) {
      // An optional field with an empty value is left out of the JSON object. The first field
      // actually written, not field 0, decides where commas start.
      if (timelineFields_[f].optional && timelineValues_[f].empty()) continue;
      if (!first) line_ += u',';
      appendJsonString(line_, timelineFields_[f].name);
      line_ += u':';
      appendJsonString(line_, timelineValues_[f]);
      first = false;
    }
    line_ += u'}';
  } else {
    // The CSV form writes every field, an empty value as an empty cell, so its columns line up
    // with writeTimelineTitleLine.
    for (std::size_t f = 0; f < timelineFields_.size(); ++f) {
      if (f > 0) line_ += u',';
      appendCsvCell(line_, timelineValues_[f]);
    }
  }
  line_ += u'\n';
  return out.writeText(line_);
}

}  // namespace korvane::exporting
