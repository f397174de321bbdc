#pragma once
// The export writers: one row in one format, over what a table tells of its columns and cells.
// They know nothing of lists or controls: a table answers by row number, and the export that
// opens the file, frames the page and walks the rows (export/ExportFile.h) hands each row to a
// RowWriter.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/CellStyle.h"
#include "export/ExportOutput.h"

namespace korvane::exporting {

// One field of the timeline records (JSON Lines, timeline CSV): its name, and whether a JSON
// record leaves it out when a row has no value for it.
struct TimelineField {
  std::u16string name;
  bool optional = false;
};

// The export half of a column.
struct ExportColumnInfo {
  bool noWrap = false;
  std::int32_t textWidth = 0;
  std::u16string title;  // built-in text: XML element names do not follow a language file
};

// What the writers read of a table. Rows are numbers the table understands.
class ExportTable {
 public:
  virtual ~ExportTable() = default;
  // A column's display title (translated when a language file is active), by column index.
  virtual std::u16string_view columnTitle(int column) const = 0;
  // Every column's export half, by column index.
  virtual const std::vector<ExportColumnInfo>& exportColumns() const = 0;
  // The columns written, in display order.
  virtual std::span<const int> visibleColumns() const = 0;
  // The text of a cell: `scratch` or any text that stays valid until the next call.
  virtual std::u16string_view getText(std::size_t row, int column, std::u16string& scratch) const = 0;
  // The XML root element's text.
  virtual std::u16string xmlRootName() const = 0;
  // Table-head colours of the HTML formats (kNoColor: none).
  virtual Color htmlHeaderBackground() const = 0;
  virtual Color htmlHeaderTextColor() const = 0;
  // Style of one HTML cell at a display position; `style` arrives with every field "none".
  virtual void cellStyle(ExportFormat format, int displayPosition, std::size_t row, CellStyle& style) const = 0;
  // May change a cell's escaped HTML text.
  virtual void postProcessCell(std::u16string& escaped, std::size_t row, int column) const = 0;
  // The fields of a timeline record, in order; none when the table writes no timeline.
  virtual std::vector<TimelineField> timelineFields() const = 0;
  // One value per timeline field for a row.
  virtual void timelineValues(std::size_t row, std::vector<std::u16string>& values) const = 0;
  // The HTML page around the rows (formats 5 and 6); the table calls writeHtmlPageHead and, for
  // format 5, writeHtmlTableHead from its head.
  virtual bool writeHtmlHead(ExportOutput& out, ExportFormat format) const = 0;
  virtual bool writeHtmlFoot(ExportOutput& out, ExportFormat format) const = 0;
};
// "<html><head>{meta}<title>{title}</title></head>\r\n<body>\r\n{rtl} <h3>{title}</h3>\r\n".
bool writeHtmlPageHead(ExportOutput& out, std::u16string_view title, std::u16string_view meta,
                       std::u16string_view rightToLeft);
// The horizontal HTML format's table start and title row.
bool writeHtmlTableHead(ExportOutput& out, const ExportTable& table);

class RowWriter {
 public:
  // `timelineFields`: the fields of a timeline format's records (none for the other formats).
  RowWriter(const ExportTable& table, ExportFormat format, std::vector<TimelineField> timelineFields = {});

  // The tab- or comma-delimited title line.
  bool writeTitleLine(ExportOutput& out);
  // The timeline CSV's title line: the field names.
  bool writeTimelineTitleLine(ExportOutput& out);
  // The XML declaration and the root element's start and end.
  bool writeXmlHeader(ExportOutput& out);
  bool writeXmlFooter(ExportOutput& out);
  // One row, columns in visible order; false when a write failed.
  bool writeRow(ExportOutput& out, std::size_t row);

 private:
  std::u16string_view cellText(std::size_t row, int column);
  bool writeTextBlock(ExportOutput& out, std::size_t row);
  bool writeDelimited(ExportOutput& out, std::size_t row);
  bool writeTabular(ExportOutput& out, std::size_t row);
  bool writeHtmlHorizontal(ExportOutput& out, std::size_t row);
  bool writeHtmlVertical(ExportOutput& out, std::size_t row);
  bool writeXmlItem(ExportOutput& out, std::size_t row);
  bool writeTimelineRecord(ExportOutput& out, std::size_t row);
  const std::u16string& htmlCell(int displayPosition, std::size_t row, int column, Color& background);

  const ExportTable& table_;
  ExportFormat format_;
  std::vector<TimelineField> timelineFields_;
  // Work buffers: a cell's text, a line, an HTML cell, a row's timeline values.
  std::u16string cellText_;
  std::u16string line_;
  std::u16string cellHtml_;
  std::vector<std::u16string> timelineValues_;
  // What every row repeats, made at the first row: the XML element names by column index, the
  // vertical HTML format's title cells by display position.
  std::vector<std::u16string> xmlTags_;
  std::vector<std::u16string> verticalTitles_;
};

}  // namespace korvane::exporting
