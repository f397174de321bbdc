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

// A JSON string literal of UTF-8 or UTF-16 text.
std::string jsonQuoted(std::string_view utf8);
std::string jsonQuoted(std::u16string_view text);
// A number as a JSON string of hexadecimal digits ("0x0000001e").
std::string jsonHex(std::uint64_t value, int digits = 8);
// A FILETIME as a JSON string in ISO 8601; null for zero.
std::string jsonTime(std::uint64_t fileTime);

// A shell item's names as JSON fields (",\"folder\":..."), each only when the item has it.
std::string shellItemFields(const formats::idlist::ShellItem& item);

// The file's bytes, at most `limit` of them; nothing when it cannot be opened (a folder
// included) or a read fails.
std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path,
                                                  std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace korvane::inspect
