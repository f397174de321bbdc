// The exports of the list: the file (or standard output) opened in the encoding the Save File
// Encoding option and the format choose, the page around the rows, and the rows handed one by
// one to a RowWriter.

#include <algorithm>
#include <utility>

#include "base/JsonText.h"
#include "base/Types.h"
#include "listview/ExportText.h"
#include "listview/ReportListView.h"
#include "listview/RowWriter.h"
#include "platform/Platform.h"
#include "support/Paths.h"

namespace korvane::listview {
namespace {

// The only colour of the default cell colour table, used for every format.
constexpr Color kWhite = 0xFFFFFF;

}  // namespace

// ---- Hooks with the engine's behaviour -------------------------------------------------------

std::span<const Color> ReportListView::cellColorTable(ExportFormat) const {
  static constexpr Color table[] = {kWhite};
  return table;
}

void ReportListView::cellStyle(ExportFormat format, int displayPosition, const ReportRow&, CellStyle& style) const {
  // The background is picked from the format's colour table by the cell's display position across
  // the columns. Text colour and font size are left unset (kNoColor, -1).
  style.background = gradient(displayPosition, columnCount() - 1, cellColorTable(format));
  style.textColor = kNoColor;
  style.fontSize = -1;
}

void ReportListView::postProcessCell(std::u16string&, const ReportRow&, int) const {}

// Writes nothing and only reports whether the output has already failed; the footer behaves the
// same way.
bool ReportListView::writeHtmlHeader(ExportOutput& out, ExportFormat) { return !out.failed(); }

bool ReportListView::writeHtmlFooter(ExportOutput& out, ExportFormat) { return !out.failed(); }

// ---- Exports ---------------------------------------------------------------------------------

ExportResult ReportListView::exportToFile(std::u16string_view path, ExportFormat format, bool noByteOrderMark,
                                          bool selectedOnly) {
  // The caller's "no mark" flag is inverted into byteOrderMark. This exports the control's items
  // (all of them, or only the selected ones), not every stored row.
  return runExport(path, format, !noByteOrderMark, false, selectedOnly);
}

ExportResult ReportListView::exportAll(std::u16string_view path, ExportFormat format) {
  // Exports every stored row with a byte-order mark. Unlike exportToFile, a failure is also handed
  // to onError_ when it is set.
  ExportResult result = runExport(path, format, true, true, false);
  if (!result && onError_) onError_(path, result);
  return result;
}

ExportResult ReportListView::runExport(std::u16string_view path, ExportFormat format, bool byteOrderMark,
                                       bool fullExport, bool selectedOnly) {
  ExportResult result;
  // Timeline formats need their field list, and an empty list rejects the format the same way an
  // invalid format number rejects the others.
  const bool timeline = isTimelineFormat(format);
  std::vector<TimelineField> fields;
  if (timeline) fields = timelineFields();
  if (timeline ? fields.empty() : !isValidExportFormat(static_cast<int>(format))) {
    result.failure = ExportResult::Failure::BadFormat;
    return result;
  }
  // The encoding is chosen from the Save File Encoding setting and the format and stored before
  // the output is created, because ExportOutput is built with it.
  outputEncoding_ = chooseEncoding(saveEncoding_, format);
  recomputeVisibleColumns();

  std::unique_ptr<platform::OutputFile> file;
  // An empty path means standard output. If that cannot be had, the system error is set to an
  // invalid handle and Failure::Create is returned.
  if (path.empty()) {
    file = platform::current().files->standardOutput();
    if (!file) result.systemError = win_error::invalidHandle;
  } else {
    file = createForWriting(path, result.systemError);
  }
  if (!file) {
    result.failure = ExportResult::Failure::Create;
    return result;
  }

  ExportOutput out(*file, outputEncoding_);
  RowWriter writer(*this, format, std::move(fields));
  // A timeline tool reads plain UTF-8: no byte-order mark.
  if (byteOrderMark && !timeline) out.writeByteOrderMark();
  // Only the timeline CSV has a title line of its own. The ordinary title line is written below,
  // for tab- and comma-delimited output only, when writeHeaderLine_ is set.
  if (format == ExportFormat::TimelineCsv) writer.writeTimelineTitleLine(out);

  const bool html = format == ExportFormat::HtmlHorizontal || format == ExportFormat::HtmlVertical;
  if (html) writeHtmlHeader(out, format);
  if (format == ExportFormat::Xml) writer.writeXmlHeader(out);
  if (writeHeaderLine_ && (format == ExportFormat::TabDelimited || format == ExportFormat::CommaDelimited))
    writer.writeTitleLine(out);

  // A full export walks every stored row that passes includeInFullExport. Otherwise the walk
  // covers the items up to the smaller of the item and row counts, filtered by selection and by
  // isRowExportable. Both loops stop at the first write failure.
  if (fullExport) {
    const std::size_t count = rows_->count();
    for (std::size_t i = 0; i < count && !out.failed(); ++i) {
      const ReportRow& current = rows_->at(i);
      if (includeInFullExport(current)) writer.writeRow(out, current);
    }
  } else {
    const int count = std::min(itemCount(), rowCount());
    for (int item = 0; item < count && !out.failed(); ++item) {
      if (selectedOnly && !isItemSelected(item)) continue;
      const ReportRow& current = rowOfItem(item);
      if (isRowExportable(current, static_cast<std::size_t>(item))) writer.writeRow(out, current);
    }
  }

  if (html) writeHtmlFooter(out, format);
  if (format == ExportFormat::Xml) writer.writeXmlFooter(out);
  // Only finish decides the Write failure; a successful export returns the default result.
  if (!out.finish()) result.failure = ExportResult::Failure::Write;
  return result;
}

}  // namespace korvane::listview
