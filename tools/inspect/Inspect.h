#pragma once
// The commands of korvane-inspect. Each reads one file and prints JSON Lines to standard
// output; bad input gives one line on standard error and exit status 1.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::formats::idlist {
struct ShellItem;
}

namespace korvane::inspect {

struct Command {
  const char* name;
  const char* usage;  // e.g. "regf HIVE [--no-logs]"
  std::function<int(const std::vector<std::string>& args)> run;
};

// Each command file registers itself with a static KORVANE_INSPECT_COMMAND.
std::vector<Command>& commands();
struct Registration {
  explicit Registration(Command command) { commands().push_back(std::move(command)); }
};

// Standard output through one large buffer, written when it fills and at the end: a large log
// or hive prints millions of lines. Numbers and JSON string literals are written straight into
// the buffer, UTF-16 text converted on the way.
class Output {
 public:
  Output();
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Output& operator<<(std::string_view text);
  // A decimal number.
  Output& number(std::uint64_t value);
  // A JSON string literal of UTF-8 or UTF-16 text, as jsonQuoted gives it.
  Output& quoted(std::string_view utf8);
  Output& quoted(std::u16string_view text);
  void flush();

 private:
  // Room for `bytes` more bytes at the end of what is buffered.
  char* room(std::size_t bytes);

  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// A JSON string literal of UTF-8 or UTF-16 text.
std::string jsonQuoted(std::string_view utf8);
std::string jsonQuoted(std::u16string_view text);
// A number as a JSON string of hexadecimal digits ("0x0000001e").
std::string jsonHex(std::uint64_t value, int digits = 8);
// A FILETIME as a JSON string in ISO 8601; null for zero.
std::string jsonTime(std::uint64_t fileTime);

// A shell item's names as JSON fields (",\"folder\":..."), each only when the item has it.
std::string shellItemFields(const formats::idlist::ShellItem& item);

// A whole file's bytes: mapped into memory where the system allows it, so that a large log is
// neither copied nor faulted in page by page; read as readFile reads it otherwise (a pipe, an
// empty file, Windows).
class FileBytes {
 public:
  static std::optional<FileBytes> open(const std::filesystem::path& path);
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&&) = delete;
  ~FileBytes();

  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  FileBytes() = default;

  std::vector<std::uint8_t> read_;
  void* mapped_ = nullptr;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The file's bytes, at most `limit` of them; nothing when it cannot be opened (a folder
// included) or a read fails.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path,
                                                  std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace korvane::inspect
