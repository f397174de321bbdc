/*
 * Writes JSON Lines output through a buffer, turns values into JSON text, and loads whole files
 * into memory. Output reserves room in its buffer before each write and sends everything buffered
 * to standard output only when the next piece would not fit, or on flush. readFile reads a file of
 * known size in one read, then block by block until the limit or the end. FileBytes maps a
 * non-empty regular file read-only where it can and otherwise keeps the bytes readFile returns, so
 * data_ points either at the mapping or at its own vector.
 */
#include "Inspect.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/JsonText.h"
#include "base/Text.h"
#include "formats/common/FileTimeText.h"
#include "formats/idlist/ShellItem.h"

namespace korvane::inspect {

namespace {
// Large enough that writes are few, small enough to stay in the processor's cache and cost
// nothing to set up for a short output.
constexpr std::size_t kOutputBuffer = 64 << 10;
}

// The whole buffer is allocated up front; used_ counts the bytes in it not yet written.
Output::Output() : buffer_(kOutputBuffer) {}

char* Output::room(std::size_t bytes) {
  // It flushes only when the free space is smaller than the request, and grows only when a single
  // request is larger than the whole buffer. Example: 65,000 of 65,536 bytes used and 1,000
  // requested, so it flushes and the 1,000 bytes then fit.
  if (buffer_.size() - used_ < bytes) {
    flush();
    if (buffer_.size() < bytes) buffer_.resize(bytes);  // one text larger than the buffer
  }
  return buffer_.data() + used_;
}

Output& Output::operator<<(std::string_view text) {
  std::copy(text.begin(), text.end(), room(text.size()));
  used_ += text.size();
  return *this;
}

Output& Output::number(std::uint64_t value) {
  // 20 characters is the most a 64-bit unsigned decimal needs (18446744073709551615), so to_chars
  // always fits. The returned pointer minus the start is the number of digits written.
  char* at = room(20);
  used_ += static_cast<std::size_t>(std::to_chars(at, at + 20, value).ptr - at);
  return *this;
}

Output& Output::quoted(std::string_view utf8) {
  // maxJsonStringSize bounds the finished literal, so writeJsonString writes straight into the
  // reserved room, and used_ advances by the end pointer it returns.
  char* at = room(maxJsonStringSize(utf8.size()));
  used_ += static_cast<std::size_t>(writeJsonString(at, utf8) - at);
  return *this;
}

Output& Output::quoted(std::u16string_view text) {
  char* at = room(maxJsonStringSize(text.size()));
  used_ += static_cast<std::size_t>(writeJsonString(at, text) - at);
  return *this;
}

void Output::flush() {
  // Only this buffer is handed to fwrite; stdout's own buffering is left to the C library.
  if (used_ > 0) std::fwrite(buffer_.data(), 1, used_, stdout);
  used_ = 0;
}

std::string jsonQuoted(std::string_view utf8) {
  std::string out;
  appendJsonString(out, utf8);
  return out;
}

std::string jsonQuoted(std::u16string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

std::string jsonHex(std::uint64_t value, int digits) {
  char text[32];
  // The `*` width pads with zeros to `digits`, so 30 with 8 digits gives "0x0000001e". A value
  // with more hex digits than the width is printed in full.
  std::snprintf(text, sizeof text, "\"0x%0*llx\"", digits, static_cast<unsigned long long>(value));
  return text;
}

std::string jsonTime(std::uint64_t fileTime) {
  // A zero FILETIME becomes an unquoted JSON null, not a string.
  return fileTime == 0 ? "null" : jsonQuoted(formats::fileTimeIso(fileTime));
}

std::string shellItemFields(const formats::idlist::ShellItem& item) {
  std::string fields;
  // Every field starts with a comma, so the result is appended after the first field of an open
  // object. An item with no names gives an empty string.
  if (item.folder) fields += ",\"folder\":" + jsonQuoted(item.folder->text());
  if (!item.volume.empty()) fields += ",\"volume\":" + jsonQuoted(item.volume);
  if (!item.shortName.empty()) fields += ",\"short_name\":" + jsonQuoted(item.shortName);
  if (!item.longName.empty()) fields += ",\"long_name\":" + jsonQuoted(item.longName);
  if (!item.location.empty()) fields += ",\"location\":" + jsonQuoted(item.location);
  if (!item.storedPath.empty()) fields += ",\"stored_path\":" + jsonQuoted(item.storedPath);
  if (!item.archiveName.empty()) fields += ",\"archive_name\":" + jsonQuoted(item.archiveName);
  return fields;
}

std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path, std::size_t limit) {
  std::error_code ec;
  // The error_code form keeps a failed status check from throwing. A path that does not exist
  // falls through to the ifstream, which fails.
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  // A file of known size in one read, straight into the vector.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > 0) {
    // The single read is capped at `limit`.
    bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size, limit)));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // This shrinks the vector to what was actually read when the file turned out shorter than its
    // reported size.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  }
  // Then block by block: a pipe or device has no size, and a file may have grown.
  char block[1 << 16];
  // After a complete first read the stream is still good, so one more read returns 0 bytes and
  // ends the loop. When `limit` was reached the loop does not run.
  while (in && bytes.size() < limit) {
    in.read(block, static_cast<std::streamsize>(std::min(sizeof block, limit - bytes.size())));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    const auto* begin = reinterpret_cast<const std::uint8_t*>(block);
    bytes.insert(bytes.end(), begin, begin + got);
  }
  // Only bad() counts as failure; the eof and fail bits set by reading to the end do not.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<FileBytes> FileBytes::open(const std::filesystem::path& path) {
  FileBytes file;
#if !defined(_WIN32)
  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat st {};
  // Only a non-empty regular file is mapped. A failed open, a pipe, a device or an empty file
  // falls through to readFile below.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    // Populated: the pages are mapped in one go rather than faulted in one by one.
    void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      file.mapped_ = map;
      file.data_ = static_cast<const std::uint8_t*>(map);
      file.size_ = static_cast<std::size_t>(st.st_size);
    }
  }
  // The descriptor is closed whether or not mapping succeeded; the mapping stays usable after the
  // close.
  if (fd >= 0) ::close(fd);
  if (file.mapped_) return file;
#endif
  // This is reached when mmap failed, the file was not a mappable one, or on Windows.
  auto bytes = readFile(path);
  if (!bytes) return std::nullopt;
  file.read_ = std::move(*bytes);
  file.data_ = file.read_.data();
  file.size_ = file.read_.size();
  return file;
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : read_(std::move(other.read_)), mapped_(other.mapped_), data_(other.data_), size_(other.size_) {
  // When the bytes are not mapped, data_ is pointed again at this object's own vector.
  if (!mapped_) data_ = read_.data();
  // The source is emptied so that its destructor does not unmap what this object now owns.
  other.mapped_ = nullptr;
  other.data_ = nullptr;
  other.size_ = 0;
}

FileBytes::~FileBytes() {
#if !defined(_WIN32)
  // size_ is the mapped length because open set both from the same st_size.
  if (mapped_) ::munmap(mapped_, size_);
#endif
}

}  // namespace korvane::inspect
