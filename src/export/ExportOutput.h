#pragma once
// Export formats, the Save File Encoding option, and the output one export writes through:
// every piece of text is converted to the export's encoding and passed on to the file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace korvane::exporting {

// The number is also the filter index of the save dialog and the command-line switch's format.
enum class ExportFormat : int {
  Text = 1,
  TabDelimited = 2,
  Tabular = 3,
  CommaDelimited = 4,
  HtmlHorizontal = 5,
  HtmlVertical = 6,
  Xml = 7,
  // Timeline records for analysis tools (the command line only): one record per row with named
  // fields, UTF-8 without a byte-order mark whatever the encoding option says.
  JsonLines = 8,    // one JSON object per line
  TimelineCsv = 9,  // comma-delimited, the field names as its title line
};
// The seven formats of the save dialog and the export switches.
bool isValidExportFormat(int format);
bool isTimelineFormat(ExportFormat format);

// The "Save File Encoding" option.
enum class SaveEncoding : int { Default = 0, Ansi = 1, Utf16 = 2, Utf8 = 3 };

enum class TextEncoding { Ansi, Utf16, Utf8 };

// Default is UTF-16 for every format but comma-delimited text, which is ANSI. Values outside
// 0-3 give UTF-16 for every format. Timeline formats are always UTF-8.
TextEncoding chooseEncoding(SaveEncoding saving, ExportFormat format);

// One export's output. Texts are converted as they come, straight into a buffer that goes to the
// file in large writes, so an export of many rows costs few system calls and no allocations. Once a write to
// the file fails, the output stays failed and writes nothing more.
class ExportOutput {
 public:
  ExportOutput(platform::OutputFile& file, TextEncoding encoding);
  ~ExportOutput();
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  TextEncoding encoding() const { return encoding_; }
  bool isUnicode() const { return encoding_ != TextEncoding::Ansi; }

  // EF BB BF for UTF-8, FF FE for UTF-16, nothing for ANSI.
  bool writeByteOrderMark();
  // The text in the output's encoding (UTF-16 little-endian without a terminator, UTF-8, or
  // the ANSI code page). False once the output has failed.
  bool writeText(std::u16string_view text);
  bool writeAscii(std::string_view text);
  // Passes everything still buffered to the file; false when any write failed.
  bool finish();
  bool failed() const { return failed_; }

 private:
  bool append(const void* bytes, std::size_t count);
  // Room for `count` more bytes after what the buffer holds; `added` then says how many were
  // written there, and the buffer goes to the file once it holds enough.
  std::uint8_t* room(std::size_t count);
  bool added(std::size_t count);
  bool flush();

  platform::OutputFile& file_;
  TextEncoding encoding_;
  std::vector<std::uint8_t> buffer_;  // only grows: its first `used_` bytes are the output
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace korvane::exporting
