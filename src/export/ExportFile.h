#pragma once
// One export as a file: opened (or standard output) in the chosen encoding, the page head, the
// rows handed one by one to a RowWriter, the page foot. What a failure leaves is told in the
// result; a failed export never reports success, whatever it wrote before.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "export/ExportOutput.h"
#include "export/RowWriter.h"

namespace korvane::exporting {

struct ExportResult {
  enum class Failure {
    None,
    BadFormat,  // not a format 1-7 (or a timeline the table cannot write); nothing was opened
    Create,     // the file (or standard output) could not be opened; nothing was written
    Write,      // a write failed; the file holds what was written before
  };
  Failure failure = Failure::None;
  // The system's error number for Create; 0 (the thread's last error) for Write.
  std::uint32_t systemError = 0;

  bool succeeded() const { return failure == Failure::None; }
  explicit operator bool() const { return succeeded(); }
};

// Whether `table` can be written in `format`: formats 1-7, or a timeline format of a table that
// has timeline fields.
bool canExport(const ExportTable& table, ExportFormat format);

// The rows of one export: row numbers 0 .. count - 1 of the table, in that order, each written
// when `include` answers true for it (every row without one).
struct ExportRows {
  std::size_t count = 0;
  std::function<bool(std::size_t row)> include;
};

struct ExportSettings {
  // The Save File Encoding option: the encoding is chooseEncoding's for it and the format.
  SaveEncoding saving = SaveEncoding::Default;
  // A byte-order mark in UTF-16 and UTF-8 (never in a timeline: its tools read plain UTF-8).
  bool byteOrderMark = true;
  // The title line of the tab- and comma-delimited formats.
  bool titleLine = true;
};

// Writes the rows to `path` ("" for standard output) in `format`.
ExportResult writeExport(const ExportTable& table, const ExportRows& rows, std::u16string_view path,
                         ExportFormat format, const ExportSettings& settings);

}  // namespace korvane::exporting
