// The exports of a report table: the table answers the writers (export/) through an adapter
// that turns row numbers into its rows, and export/ExportFile does the rest.

#include <utility>

#include "export/ExportFile.h"
#include "export/ExportText.h"
#include "listview/ReportTable.h"

namespace korvane::listview {
namespace {

using exporting::Color;
using exporting::ExportFormat;
using exporting::ExportOutput;
using exporting::ExportResult;

// The only colour of the default cell colour table below.
constexpr Color kWhite = 0xFFFFFF;

// The table as the writers see it: row n is row n of the block.
class TableRows final : public exporting::ExportTable {
 public:
  explicit TableRows(const ReportTable& table) : table_(table) {}

  std::u16string_view columnTitle(int column) const override {
    return table_.columns()[static_cast<std::size_t>(column)].title;
  }
  const std::vector<exporting::ExportColumnInfo>& exportColumns() const override { return table_.exportColumns(); }
  std::span<const int> visibleColumns() const override { return table_.visibleColumns(); }
  // Writers address rows by number; table_.row turns that number into the block's row before the
  // table's own getText reads the cell.
  std::u16string_view getText(std::size_t row, int column, std::u16string& scratch) const override {
    return table_.getText(table_.row(row), column, scratch);
  }
  std::u16string xmlRootName() const override { return table_.xmlRootName(); }
  Color htmlHeaderBackground() const override { return table_.htmlHeaderBackground(); }
  Color htmlHeaderTextColor() const override { return table_.htmlHeaderTextColor(); }
  void cellStyle(ExportFormat format, int displayPosition, std::size_t row,
                 exporting::CellStyle& style) const override {
    table_.cellStyle(format, displayPosition, table_.row(row), style);
  }
  void postProcessCell(std::u16string& escaped, std::size_t row, int column) const override {
    table_.postProcessCell(escaped, table_.row(row), column);
  }
  std::vector<exporting::TimelineField> timelineFields() const override { return table_.timelineFields(); }
  void timelineValues(std::size_t row, std::vector<std::u16string>& values) const override {
    table_.timelineValues(table_.row(row), values);
  }
  // The HTML head and foot go to the table's own writeHtmlHeader and writeHtmlFooter hooks.
  bool writeHtmlHead(ExportOutput& out, ExportFormat format) const override {
    return table_.writeHtmlHeader(out, format);
  }
  bool writeHtmlFoot(ExportOutput& out, ExportFormat format) const override {
    return table_.writeHtmlFooter(out, format);
  }

 private:
  const ReportTable& table_;
};

}  // namespace

// ---- Hooks with the engine's behaviour -------------------------------------------------------

std::span<const Color> ReportTable::cellColorTable(ExportFormat) const {
  // Static storage keeps the returned span valid after the call returns.
  static constexpr Color table[] = {kWhite};
  return table;
}

void ReportTable::cellStyle(ExportFormat format, int displayPosition, const ReportRow&,
                            exporting::CellStyle& style) const {
  // The background is chosen from the colour table by display position along 0 .. columnCount() -
  // 1; text colour and font size are set to kNoColor and -1.
  style.background = exporting::gradient(displayPosition, columnCount() - 1, cellColorTable(format));
  style.textColor = exporting::kNoColor;
  style.fontSize = -1;
}

void ReportTable::postProcessCell(std::u16string&, const ReportRow&, int) const {}

// Writes nothing; the result only reports whether an earlier write to `out` has already failed.
bool ReportTable::writeHtmlHeader(ExportOutput& out, ExportFormat) const { return !out.failed(); }

bool ReportTable::writeHtmlFooter(ExportOutput& out, ExportFormat) const { return !out.failed(); }

bool ReportTable::writeHtmlTableHead(ExportOutput& out) const {
  return exporting::writeHtmlTableHead(out, TableRows(*this));
}

// ---- Exports ---------------------------------------------------------------------------------

ExportResult ReportTable::exportAll(std::u16string_view path, ExportFormat format) {
  // The row count is taken now, and each row is written only when includeInFullExport holds for
  // it.
  exporting::ExportRows rows{rows_->count(), [this](std::size_t i) { return includeInFullExport(rows_->at(i)); }};
  // A full export always asks for a byte order mark.
  ExportResult result = runExport(path, format, true, rows);
  // The error callback runs only on a failed export and only when one is set; the result is
  // returned either way.
  if (!result && onError_) onError_(path, result);
  return result;
}

ExportResult ReportTable::runExport(std::u16string_view path, ExportFormat format, bool byteOrderMark,
                                    const exporting::ExportRows& rows) {
  const TableRows table(*this);
  // A format the table cannot write leaves the last export's encoding.
  if (exporting::canExport(table, format)) outputEncoding_ = exporting::chooseEncoding(saveEncoding_, format);
  // Recomputed before writing so the writers see the current visible columns and their display
  // order.
  recomputeVisibleColumns();
  const exporting::ExportSettings settings{saveEncoding_, byteOrderMark, writeHeaderLine_};
  return exporting::writeExport(table, rows, path, format, settings);
}

}  // namespace korvane::listview
