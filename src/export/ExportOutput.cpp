/*
 * Chooses each export's encoding and writes text through a growing byte buffer, which goes to the
 * file whenever it holds 64 KiB or more. Each write asks room for a worst-case size and writes in
 * place; added then counts the real bytes and may flush. The first failed file write sets failed_,
 * and after that every write returns false.
 */
#include "export/ExportOutput.h"

#include <bit>
#include <cstring>

#include "base/Text.h"
#include "export/AnsiCodePage.h"
#include "support/Paths.h"

namespace korvane::exporting {
namespace {

constexpr std::size_t kFlushSize = 64 * 1024;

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

ExportOutput::ExportOutput(platform::OutputFile& file, TextEncoding encoding)
    : file_(file), encoding_(encoding), buffer_(kFlushSize + 1024) {}

// Flushes whatever finish has not written; a failure here cannot be seen, whereas finish reports
// it.
ExportOutput::~ExportOutput() { flush(); }

bool ExportOutput::writeByteOrderMark() {
  static constexpr std::uint8_t utf8[] = {0xEF, 0xBB, 0xBF};
  static constexpr std::uint8_t utf16[] = {0xFF, 0xFE};
  switch (encoding_) {
    case TextEncoding::Utf8: return append(utf8, sizeof utf8);
    case TextEncoding::Utf16: return append(utf16, sizeof utf16);
    case TextEncoding::Ansi: break;
  }
  // ANSI writes no mark and only reports whether the output has already failed.
  return !failed_;
}

bool ExportOutput::writeText(std::u16string_view text) {
  if (failed_) return false;
  switch (encoding_) {
    case TextEncoding::Utf16: {
      std::uint8_t* out = room(text.size() * 2);
      if constexpr (std::endian::native == std::endian::little) {
        if (!text.empty()) std::memcpy(out, text.data(), text.size() * 2);  // already UTF-16LE
      } else {
        for (char16_t c : text) {
          *out++ = static_cast<std::uint8_t>(c & 0xFF);
          *out++ = static_cast<std::uint8_t>(c >> 8);
        }
      }
      return added(text.size() * 2);
    }
    case TextEncoding::Utf8: {
      // Reserves the largest size the text can take in UTF-8, then counts only what writeUtf8
      // actually wrote.
      char* out = reinterpret_cast<char*>(room(maxUtf8Size(text.size())));
      return added(static_cast<std::size_t>(writeUtf8(out, text) - out));
    }
    case TextEncoding::Ansi: {
      const std::string bytes = toAnsiCodePage(text);
      return append(bytes.data(), bytes.size());
    }
  }
  return false;
}

bool ExportOutput::writeAscii(std::string_view text) {
  // UTF-8 and ANSI take the bytes as they are; only UTF-16 widens each one to two bytes.
  if (encoding_ != TextEncoding::Utf16) return append(text.data(), text.size());
  if (failed_) return false;
  std::uint8_t* out = room(text.size() * 2);
  for (const char c : text) {  // widened as fromAscii widens it
    const auto unit = static_cast<char16_t>(c);
    *out++ = static_cast<std::uint8_t>(unit & 0xFF);
    *out++ = static_cast<std::uint8_t>(unit >> 8);
  }
  return added(text.size() * 2);
}

bool ExportOutput::append(const void* bytes, std::size_t count) {
  if (failed_) return false;
  if (count > 0) std::memcpy(room(count), bytes, count);
  return added(count);
}

std::uint8_t* ExportOutput::room(std::size_t count) {
  // The buffer grows only when the requested room runs past its end, and it is never shrunk.
  if (buffer_.size() - used_ < count) buffer_.resize(used_ + count);
  return buffer_.data() + used_;
}

bool ExportOutput::added(std::size_t count) {
  used_ += count;
  // A write that brings used_ to 65,536 or more sends the whole buffer, so one file write can be
  // larger than kFlushSize.
  return used_ < kFlushSize || flush();
}

bool ExportOutput::flush() {
  if (failed_) return false;
  if (used_ == 0) return true;
  // used_ is reset even after a failure, and failed_ makes every later write stop early.
  if (!writeBytes(file_, buffer_.data(), used_)) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool ExportOutput::finish() { return flush(); }

}  // namespace korvane::exporting
