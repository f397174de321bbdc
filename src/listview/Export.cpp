// The export writers: seven formats over the visible columns in display order, written in the
// encoding the Save File Encoding option and the format choose.

#include <algorithm>

#include "listview/AnsiCodePage.h"
#include "listview/ExportText.h"
#include "listview/ReportListView.h"
#include "platform/Platform.h"
#include "platform/Types.h"
#include "support/JsonText.h"
#include "support/Paths.h"
#include "support/Text.h"

namespace korvane::listview {
namespace {

constexpr std::u16string_view kLineEnd = u"\r\n";
constexpr std::size_t kTextTitleWidth = 18;
constexpr Color kWhite = 0xFFFFFF;

std::u16string number(long long value) { return fromAscii(std::to_string(value)); }

}  // namespace

// ---- Hooks with the engine's behaviour -------------------------------------------------------

std::span<const Color> ReportListView::cellColorTable(ExportFormat) const {
  static constexpr Color table[] = {kWhite};
  return table;
}

void ReportListView::cellStyle(ExportFormat format, int displayPosition, const ReportRow&, CellStyle& style) const {
  style.background = gradient(displayPosition, columnCount() - 1, cellColorTable(format));
  style.textColor = kNoColor;
  style.fontSize = -1;
}

void ReportListView::postProcessCell(std::u16string&, const ReportRow&, int) const {}

bool ReportListView::writeHtmlHeader(ExportOutput& out, ExportFormat) { return !out.failed(); }

bool ReportListView::writeHtmlFooter(ExportOutput& out, ExportFormat) { return !out.failed(); }

bool ReportListView::writeXmlHeader(ExportOutput& out) {
  std::u16string head = u"<?xml version=\"1.0\" ";
  if (!out.isUnicode()) head += u"encoding=\"" + fromAscii(ansiCodePageName()) + u"\" ";
  head += u"?>\r\n<";
  head += xmlTagName(xmlRootName());
  head += u">\r\n";
  return out.writeText(head);
}

bool ReportListView::writeXmlFooter(ExportOutput& out) {
  return out.writeText(u"</" + xmlTagName(xmlRootName()) + u">\r\n");
}

// ---- HTML page helpers -----------------------------------------------------------------------

std::u16string ReportListView::htmlHeaderBackgroundAttribute() const {
  const Color background = htmlHeaderBackground();
  return background == kNoColor ? std::u16string() : u" bgcolor=\"" + colorText(background) + u"\"";
}

std::u16string ReportListView::escapedTitle(int column) const {
  std::u16string title;
  appendHtmlEscaped(title, columns_[static_cast<std::size_t>(column)].title);
  return title;
}

bool ReportListView::writeHtmlPageHead(ExportOutput& out, std::u16string_view title, std::u16string_view meta,
                                       std::u16string_view rightToLeft) {
  std::u16string escaped;
  appendHtmlEscaped(escaped, title);
  std::u16string head = u"<html><head>";
  head += meta;
  head += u"<title>" + escaped + u"</title></head>\r\n<body>\r\n";
  head += rightToLeft;
  head += u" <h3>" + escaped + u"</h3>\r\n";
  return out.writeText(head);
}

bool ReportListView::writeHtmlTableHead(ExportOutput& out) {
  std::u16string head = u"<table border=\"1\" cellpadding=\"5\"><tr" + htmlHeaderBackgroundAttribute() + u">\r\n";
  const Color textColor = htmlHeaderTextColor();
  const std::u16string fontOpen =
      textColor == kNoColor ? std::u16string() : u"<font color=\"" + colorText(textColor) + u"\">";
  const std::u16string fontClose = textColor == kNoColor ? std::u16string() : u"</font>";
  for (int column : visibleColumns_) head += u"<th>" + fontOpen + escapedTitle(column) + fontClose + u"\r\n";
  return out.writeText(head);
}

// ---- Rows ------------------------------------------------------------------------------------

std::u16string_view ReportListView::exportCellText(const ReportRow& row, int column) {
  exportText_.clear();
  return getText(row, column, exportText_);
}

bool ReportListView::writeRow(ExportOutput& out, const ReportRow& row, ExportFormat format) {
  switch (format) {
    case ExportFormat::Text: return writeTextBlock(out, row);
    case ExportFormat::TabDelimited:
    case ExportFormat::CommaDelimited: return writeDelimited(out, row, format);
    case ExportFormat::Tabular: return writeTabular(out, row);
    case ExportFormat::HtmlHorizontal: return writeHtmlHorizontal(out, row);
    case ExportFormat::HtmlVertical: return writeHtmlVertical(out, row);
    case ExportFormat::Xml: return writeXmlItem(out, row);
    case ExportFormat::JsonLines:
    case ExportFormat::TimelineCsv: return writeTimelineRecord(out, row, format);
  }
  return false;
}

bool ReportListView::writeTitleLine(ExportOutput& out, ExportFormat format) {
  line_.clear();
  bool first = true;
  for (int column : visibleColumns_) {
    const std::u16string& title = columns_[static_cast<std::size_t>(column)].title;
    if (format == ExportFormat::TabDelimited) {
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

bool ReportListView::writeTextBlock(ExportOutput& out, const ReportRow& row) {
  static const std::u16string separator = std::u16string(50, u'=') + u"\r\n";
  line_ = separator;
  for (int column : visibleColumns_) {
    line_ += paddedRight(columns_[static_cast<std::size_t>(column)].title, kTextTitleWidth);
    line_ += u": ";
    line_ += exportCellText(row, column);
    line_ += kLineEnd;
  }
  line_ += separator;
  line_ += kLineEnd;
  return out.writeText(line_);
}

bool ReportListView::writeDelimited(ExportOutput& out, const ReportRow& row, ExportFormat format) {
  line_.clear();
  bool first = true;
  for (int column : visibleColumns_) {
    const std::u16string_view text = exportCellText(row, column);
    if (format == ExportFormat::TabDelimited) {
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

bool ReportListView::writeTabular(ExportOutput& out, const ReportRow& row) {
  line_.clear();
  for (int column : visibleColumns_) {
    const int width = exportColumns_[static_cast<std::size_t>(column)].textWidth;
    line_ += fixedWidth(exportCellText(row, column), width > 0 ? static_cast<std::size_t>(width) : 0);
    line_ += u' ';
  }
  line_ += kLineEnd;
  return out.writeText(line_);
}

const std::u16string& ReportListView::htmlCell(ExportFormat format, int displayPosition, const ReportRow& row,
                                               int column, Color& background) {
  cellHtml_.clear();
  appendHtmlEscaped(cellHtml_, exportCellText(row, column));
  postProcessCell(cellHtml_, row, column);
  if (cellHtml_.empty() || cellHtml_.front() == u' ') cellHtml_ += u"&nbsp;";

  CellStyle style;
  cellStyle(format, displayPosition, row, style);
  background = style.background;
  const bool font = style.textColor != kNoColor || style.fontSize > 0;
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
  cellHtml_.swap(styled);
  return cellHtml_;
}

bool ReportListView::writeHtmlHorizontal(ExportOutput& out, const ReportRow& row) {
  line_ = u"<tr>";
  for (std::size_t p = 0; p < visibleColumns_.size(); ++p) {
    const int column = visibleColumns_[p];
    Color background = kNoColor;
    const std::u16string& cell = htmlCell(ExportFormat::HtmlHorizontal, static_cast<int>(p), row, column, background);
    line_ += u"<td bgcolor=#" + colorText(background);
    if (exportColumns_[static_cast<std::size_t>(column)].noWrap) line_ += u" nowrap";
    line_ += u'>';
    line_ += cell;
  }
  line_ += kLineEnd;
  return out.writeText(line_);
}

bool ReportListView::writeHtmlVertical(ExportOutput& out, const ReportRow& row) {
  const std::u16string headerBackground = htmlHeaderBackgroundAttribute();
  const Color titleColor = htmlHeaderTextColor();
  line_ = u"<table border=\"1\" cellpadding=\"5\">\r\n";
  for (std::size_t p = 0; p < visibleColumns_.size(); ++p) {
    const int column = visibleColumns_[p];
    std::u16string title = escapedTitle(column);
    if (titleColor != kNoColor) title = u"<font color=\"" + colorText(titleColor) + u"\">" + title + u"</font>";
    Color background = kNoColor;
    const std::u16string& cell = htmlCell(ExportFormat::HtmlVertical, static_cast<int>(p), row, column, background);
    line_ += u"<tr><td" + headerBackground + u" nowrap><b>" + title + u"</b><td bgcolor=#" + colorText(background);
    if (exportColumns_[static_cast<std::size_t>(column)].noWrap) line_ += u" nowrap";
    line_ += u'>';
    line_ += cell;
    line_ += kLineEnd;
  }
  line_ += u"</table><p>\r\n";
  return out.writeText(line_);
}

bool ReportListView::writeXmlItem(ExportOutput& out, const ReportRow& row) {
  line_ = u"<item>\r\n";
  for (int column : visibleColumns_) {
    const std::u16string tag = xmlTagName(exportColumns_[static_cast<std::size_t>(column)].title);
    line_ += u'<';
    line_ += tag;
    line_ += u'>';
    appendXmlEscaped(line_, exportCellText(row, column));
    line_ += u"</";
    line_ += tag;
    line_ += u">\r\n";
  }
  line_ += u"</item>\r\n";
  return out.writeText(line_);
}

// ---- Timeline records ------------------------------------------------------------------------

bool ReportListView::writeTimelineTitleLine(ExportOutput& out) {
  line_.clear();
  for (std::size_t f = 0; f < timelineFields_.size(); ++f) {
    if (f > 0) line_ += u',';
    appendCsvCell(line_, timelineFields_[f].name);
  }
  line_ += u'\n';
  return out.writeText(line_);
}

bool ReportListView::writeTimelineRecord(ExportOutput& out, const ReportRow& row, ExportFormat format) {
  if (timelineFields_.empty()) return false;
  timelineValues(row, timelineValues_);
  timelineValues_.resize(timelineFields_.size());
  line_.clear();
  if (format == ExportFormat::JsonLines) {
    line_ += u'{';
    bool first = true;
    for (std::size_t f = 0; f < timelineFields_.size(); ++f) {
      if (timelineFields_[f].optional && timelineValues_[f].empty()) continue;
      if (!first) line_ += u',';
      appendJsonString(line_, timelineFields_[f].name);
      line_ += u':';
      appendJsonString(line_, timelineValues_[f]);
      first = false;
    }
    line_ += u'}';
  } else {
    for (std::size_t f = 0; f < timelineFields_.size(); ++f) {
      if (f > 0) line_ += u',';
      appendCsvCell(line_, timelineValues_[f]);
    }
  }
  line_ += u'\n';
  return out.writeText(line_);
}

// ---- Exports ---------------------------------------------------------------------------------

ExportResult ReportListView::exportToFile(std::u16string_view path, ExportFormat format, bool noByteOrderMark,
                                          bool selectedOnly) {
  return runExport(path, format, !noByteOrderMark, false, selectedOnly);
}

ExportResult ReportListView::exportAll(std::u16string_view path, ExportFormat format) {
  ExportResult result = runExport(path, format, true, true, false);
  if (!result && onError_) onError_(path, result);
  return result;
}

ExportResult ReportListView::runExport(std::u16string_view path, ExportFormat format, bool byteOrderMark,
                                       bool fullExport, bool selectedOnly) {
  ExportResult result;
  const bool timeline = isTimelineFormat(format);
  if (timeline) timelineFields_ = timelineFields();
  if (timeline ? timelineFields_.empty() : !isValidExportFormat(static_cast<int>(format))) {
    result.failure = ExportResult::Failure::BadFormat;
    return result;
  }
  outputEncoding_ = chooseEncoding(saveEncoding_, format);
  recomputeVisibleColumns();

  std::unique_ptr<platform::OutputFile> file;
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
  // A timeline tool reads plain UTF-8: no byte-order mark.
  if (byteOrderMark && !timeline) out.writeByteOrderMark();
  if (format == ExportFormat::TimelineCsv) writeTimelineTitleLine(out);

  const bool html = format == ExportFormat::HtmlHorizontal || format == ExportFormat::HtmlVertical;
  if (html) writeHtmlHeader(out, format);
  if (format == ExportFormat::Xml) writeXmlHeader(out);
  if (writeHeaderLine_ && (format == ExportFormat::TabDelimited || format == ExportFormat::CommaDelimited))
    writeTitleLine(out, format);

  if (fullExport) {
    const std::size_t count = rows_->count();
    for (std::size_t i = 0; i < count && !out.failed(); ++i) {
      const ReportRow& current = rows_->at(i);
      if (includeInFullExport(current)) writeRow(out, current, format);
    }
  } else {
    const int count = std::min(itemCount(), rowCount());
    for (int item = 0; item < count && !out.failed(); ++item) {
      if (selectedOnly && !isItemSelected(item)) continue;
      const ReportRow& current = rowOfItem(item);
      if (isRowExportable(current, static_cast<std::size_t>(item))) writeRow(out, current, format);
    }
  }

  if (html) writeHtmlFooter(out, format);
  if (format == ExportFormat::Xml) writeXmlFooter(out);
  if (!out.finish()) result.failure = ExportResult::Failure::Write;
  return result;
}

}  // namespace korvane::listview
