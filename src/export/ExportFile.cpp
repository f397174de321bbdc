/*
 * Writes one export. It checks the format, then opens the file or standard output. It then writes
 * the head, the selected rows and the foot in the order each format needs, and reports the first
 * failure.
 */
#include "export/ExportFile.h"

#include <memory>
#include <utility>

#include "platform/Platform.h"
#include "base/Types.h"
#include "support/Paths.h"

namespace korvane::exporting {

bool canExport(const ExportTable& table, ExportFormat format) {
  return isTimelineFormat(format) ? !table.timelineFields().empty() : isValidExportFormat(static_cast<int>(format));
}

ExportResult writeExport(const ExportTable& table, const ExportRows& rows, std::u16string_view path,
                         ExportFormat format, const ExportSettings& settings) {
  ExportResult result;
  const bool timeline = isTimelineFormat(format);
  std::vector<TimelineField> fields;
  if (timeline) fields = table.timelineFields();
  if (!canExport(table, format)) {
    result.failure = ExportResult::Failure::BadFormat;
    return result;
  }

  std::unique_ptr<platform::OutputFile> file;
  if (path.empty()) {
    file = platform::current().files->standardOutput();
    // Standard output gives no error of its own when it cannot be had, so the invalid-handle code
    // is reported.
    if (!file) result.systemError = win_error::invalidHandle;
  } else {
    file = createForWriting(path, result.systemError);
  }
  if (!file) {
    result.failure = ExportResult::Failure::Create;
    return result;
  }

  ExportOutput out(*file, chooseEncoding(settings.saving, format));
  RowWriter writer(table, format, std::move(fields));
  if (settings.byteOrderMark && !timeline) out.writeByteOrderMark();
  if (format == ExportFormat::TimelineCsv) writer.writeTimelineTitleLine(out);

  const bool html = format == ExportFormat::HtmlHorizontal || format == ExportFormat::HtmlVertical;
  if (html) table.writeHtmlHead(out, format);
  if (format == ExportFormat::Xml) writer.writeXmlHeader(out);
  if (settings.titleLine && (format == ExportFormat::TabDelimited || format == ExportFormat::CommaDelimited))
    writer.writeTitleLine(out);

  // Rows stop at the first failed write; a row without an include test is always written.
  for (std::size_t row = 0; row < rows.count && !out.failed(); ++row)
    if (!rows.include || rows.include(row)) writer.writeRow(out, row);

  if (html) table.writeHtmlFoot(out, format);
  if (format == ExportFormat::Xml) writer.writeXmlFooter(out);
  // Failures during the rows are caught here too, since finish reports any write that failed;
  // systemError stays 0 for them.
  if (!out.finish()) result.failure = ExportResult::Failure::Write;
  return result;
}

}  // namespace korvane::exporting
