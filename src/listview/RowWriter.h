#pragma once
// The export writers: one row in one format, over what a table tells of its columns and cells.
// They know nothing of the list view: a ReportListView is one ExportTable among possible
// others, and the export that opens the file, frames the page and walks the rows hands each
// row to a RowWriter.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listview/ExportOutput.h"
#include "listview/ReportRow.h"

namespace korvane::listview {

// One field of the timeline records (JSON Lines, timeline CSV): its name, and whether a JSON
// record leaves it out when a row has no value for it.
struct TimelineField {
  std::u16string name;
  bool optional = false;
};

// What the writers read of a table.
class ExportTable {
 public:
  virtual ~ExportTable() = default;
  // Every column's display half (its title) and export half, by column index.
  virtual const std::vector<ColumnDescriptor>& columns() const = 0;
  virtual const std::vector<ExportColumnInfo>& exportColumns() const = 0;
  // The columns written, in display order.
  virtual std::span<const int> visibleColumns() const = 0;
  // The text of a cell: `scratch` or any text that stays valid until the next call.
  virtual std::u16string_view getText(const ReportRow& row, int column, std::u16string& scratch) const = 0;
  // The XML root element's text.
  virtual std::u16string xmlRootName() const = 0;
  // Table-head colours of the HTML formats (kNoColor: none).
  virtual Color htmlHeaderBackground() const = 0;
  virtual Color htmlHeaderTextColor() const = 0;
  // Style of one HTML cell at a display position; `style` arrives with every field "none".
  virtual void cellStyle(ExportFormat format, int displayPosition, const ReportRow& row, CellStyle& style) const = 0;
  // May change a cell's escaped HTML text.
  virtual void postProcessCell(std::u16string& escaped, const ReportRow& row, int column) const = 0;
  // One value per timeline field for a row.
  virtual void timelineValues(const ReportRow& row, std::vector<std::u16string>& values) const = 0;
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
  bool writeRow(ExportOutput& out, const ReportRow& row);

 private:
  std::u16string_view cellText(const ReportRow& row, int column);
  bool writeTextBlock(ExportOutput& out, const ReportRow& row);
  bool writeDelimited(ExportOutput& out, const ReportRow& row);
  bool writeTabular(ExportOutput& out, const ReportRow& row);
  bool writeHtmlHorizontal(ExportOutput& out, const ReportRow& row);
  bool writeHtmlVertical(ExportOutput& out, const ReportRow& row);
  bool writeXmlItem(ExportOutput& out, const ReportRow& row);
  bool writeTimelineRecord(ExportOutput& out, const ReportRow& row);
  const std::u16string& htmlCell(int displayPosition, const ReportRow& row, int column, Color& background);

  const ExportTable& table_;
  ExportFormat format_;
  std::vector<TimelineField> timelineFields_;
  // Work buffers: a cell's text, a line, an HTML cell, a row's timeline values.
  std::u16string cellText_;
  std::u16string line_;
  std::u16string cellHtml_;
  std::vector<std::u16string> timelineValues_;
};

}  // namespace korvane::listview
