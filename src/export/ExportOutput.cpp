#include "export/ExportOutput.h"

#include "base/Text.h"
#include "export/AnsiCodePage.h"
#include "support/Paths.h"

namespace korvane::exporting {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

// UTF-8 as toUtf8 gives it (an unpaired surrogate becomes U+FFFD), straight into the buffer.
void appendUtf8(std::vector<std::uint8_t>& out, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<std::uint8_t>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
      out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    } else {
      out.push_back(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
      out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    }
    out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

bool isValidExportFormat(int format) { return format >= 1 && format <= 7; }

bool isTimelineFormat(ExportFormat format) {
  return format == ExportFormat::JsonLines || format == ExportFormat::TimelineCsv;
}

TextEncoding chooseEncoding(SaveEncoding saving, ExportFormat format) {
  if (isTimelineFormat(format)) return TextEncoding::Utf8;
  switch (saving) {
    case SaveEncoding::Ansi: return TextEncoding::Ansi;
    case SaveEncoding::Utf16: return TextEncoding::Utf16;
    case SaveEncoding::Utf8: return TextEncoding::Utf8;
    case SaveEncoding::Default: return format == ExportFormat::CommaDelimited ? TextEncoding::Ansi : TextEncoding::Utf16;
  }
  return TextEncoding::Utf16;  // a value the option never takes: Unicode, as for every format by default
}

ExportOutput::ExportOutput(platform::OutputFile& file, TextEncoding encoding) : file_(file), encoding_(encoding) {
  buffer_.reserve(kFlushSize + 1024);
}

ExportOutput::~ExportOutput() { flush(); }

bool ExportOutput::writeByteOrderMark() {
  static constexpr std::uint8_t utf8[] = {0xEF, 0xBB, 0xBF};
  static constexpr std::uint8_t utf16[] = {0xFF, 0xFE};
  switch (encoding_) {
    case TextEncoding::Utf8: return append(utf8, sizeof utf8);
    case TextEncoding::Utf16: return append(utf16, sizeof utf16);
    case TextEncoding::Ansi: break;
  }
  return !failed_;
}

bool ExportOutput::writeText(std::u16string_view text) {
  if (failed_) return false;
  switch (encoding_) {
    case TextEncoding::Utf16: {
      const std::size_t start = buffer_.size();
      buffer_.resize(start + text.size() * 2);
      std::uint8_t* out = buffer_.data() + start;
      for (char16_t c : text) {
        *out++ = static_cast<std::uint8_t>(c & 0xFF);
        *out++ = static_cast<std::uint8_t>(c >> 8);
      }
      return buffer_.size() < kFlushSize || flush();
    }
    case TextEncoding::Utf8: {
      appendUtf8(buffer_, text);
      return buffer_.size() < kFlushSize || flush();
    }
    case TextEncoding::Ansi: {
      const std::string bytes = toAnsiCodePage(text);
      return append(bytes.data(), bytes.size());
    }
  }
  return false;
}

bool ExportOutput::writeAscii(std::string_view text) {
  if (encoding_ != TextEncoding::Utf16) return append(text.data(), text.size());
  return writeText(fromAscii(text));
}

bool ExportOutput::append(const void* bytes, std::size_t count) {
  if (failed_) return false;
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  buffer_.insert(buffer_.end(), begin, begin + count);
  return buffer_.size() < kFlushSize || flush();
}

bool ExportOutput::flush() {
  if (failed_) return false;
  if (buffer_.empty()) return true;
  if (!writeBytes(file_, buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool ExportOutput::finish() { return flush(); }

}  // namespace korvane::exporting
