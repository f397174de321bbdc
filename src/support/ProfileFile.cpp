/*
 * Reads and writes keys of INI-style profile files. On Windows each call goes to the system's
 * private-profile functions; elsewhere the whole file is read, decoded into lines by parse,
 * searched for the first matching section and key ignoring case, and for a write rebuilt by
 * withValue, serialised in the encoding it was read in and put in place through a temporary file
 * and a rename. findValue and withValue work on bytes alone and open no file.
 */
#include "support/ProfileFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace korvane::profile {
namespace {

std::filesystem::path hostPathOf(std::u16string_view text) {
#ifdef _WIN32
  // wchar_t holds UTF-16 units on Windows, so the units are copied one for one; elsewhere the path
  // goes over as UTF-8.
  return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
  return std::filesystem::path(toUtf8(text));
#endif
}

constexpr std::u16string_view kBlanks = u" \t";

std::u16string_view trimBlanks(std::u16string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::u16string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  // "  a b\t" trims to "a b"; blanks inside stay.
  return text.substr(first, last - first + 1);
}

// How the file's bytes hold its text; a rewrite keeps it.
enum class Encoding { Utf8, Utf8WithMark, Utf16, Ansi };

bool isValidUtf8(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t b = bytes[i];
    std::size_t extra = 0;
    // Lead bytes 0xC0, 0xC1 and above 0xF4 are refused, as no valid sequence starts with them;
    // each continuation byte must be 10xxxxxx.
    if (b < 0x80) extra = 0;
    else if ((b & 0xE0) == 0xC0 && b >= 0xC2) extra = 1;
    else if ((b & 0xF0) == 0xE0) extra = 2;
    else if ((b & 0xF8) == 0xF0 && b <= 0xF4) extra = 3;
    else return false;
    // A sequence cut off by the end fails: in 5 bytes, a three-byte lead at index 3 needs index 5,
    // and 3 + 2 >= 5.
    if (extra > 0 && i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k)
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    i += extra + 1;
  }
  return true;
}

// The file as lines without their line ends.
struct Document {
  std::vector<std::u16string> lines;
  Encoding encoding = Encoding::Utf8;
};

// A UTF-16LE mark wins, then a UTF-8 mark, then any bytes that are valid UTF-8 (plain ASCII
// included); anything else is read as Windows-1252.
Document parse(std::span<const std::uint8_t> bytes) {
  Document document;
  std::u16string text;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    document.encoding = Encoding::Utf16;
    text.reserve(bytes.size() / 2);
    // A trailing odd byte is dropped, as i + 1 must stay inside.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  } else if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    document.encoding = Encoding::Utf8WithMark;
    text = fromUtf8({reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3});
  } else if (isValidUtf8(bytes)) {
    text = fromUtf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  } else {
    document.encoding = Encoding::Ansi;
    text = fromWindows1252(bytes);
  }
  std::size_t start = 0;
  // Splitting at '\n' and dropping one '\r' accepts LF and CRLF files alike; a final line end adds
  // no empty line, since the loop stops when start reaches the end.
  while (start < text.size()) {
    auto end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    document.lines.push_back(std::move(line));
    start = end + 1;
  }
  return document;
}

std::string serialise(const Document& document) {
  std::u16string text;
  // Every line gets CRLF, the last included, so a rewritten file uses CRLF whatever it used
  // before.
  for (const auto& line : document.lines) {
    text += line;
    text += u"\r\n";
  }
  switch (document.encoding) {
    case Encoding::Utf16: {
      // The mark is written again so the next parse sees UTF-16.
      std::string bytes = "\xFF\xFE";
      for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
      }
      return bytes;
    }
    case Encoding::Utf8WithMark: return "\xEF\xBB\xBF" + toUtf8(text);
    case Encoding::Ansi: return toWindows1252(text);
    case Encoding::Utf8: break;
  }
  return toUtf8(text);
}

bool isComment(std::u16string_view line) {
  const auto text = trimBlanks(line);
  return !text.empty() && text[0] == u';';
}

// The name of a section header line.
bool sectionNameOf(std::u16string_view line, std::u16string_view& name) {
  const auto text = trimBlanks(line);
  if (text.empty() || text[0] != u'[') return false;
  // A header without ']' still counts, its name running to the line's end: "[general" names
  // general.
  auto close = text.find(u']');
  if (close == std::u16string_view::npos) close = text.size();
  name = trimBlanks(text.substr(1, close - 1));
  return true;
}

// Where the first section called `section` starts (its header line) and ends (the next header,
// or the end); false when there is none.
bool findSection(const Document& document, std::u16string_view section, std::size_t& header, std::size_t& end) {
  for (std::size_t i = 0; i < document.lines.size(); ++i) {
    std::u16string_view name;
    // Names match ignoring case and only the first matching section is used; a repeat of the name
    // later in the file is never read or written.
    if (!sectionNameOf(document.lines[i], name) || !equalsNoCase(name, section)) continue;
    header = i;
    end = i + 1;
    std::u16string_view ignored;
    while (end < document.lines.size() && !sectionNameOf(document.lines[end], ignored)) ++end;
    return true;
  }
  return false;
}

// The line of the first key called `key` in lines [from, to), or `to`.
std::size_t findKey(const Document& document, std::size_t from, std::size_t to, std::u16string_view key) {
  for (std::size_t i = from; i < to; ++i) {
    const std::u16string_view line = document.lines[i];
    // Comment lines are skipped even when they hold '=', so ";key=1" never matches.
    if (isComment(line)) continue;
    const auto equals = line.find(u'=');
    if (equals == std::u16string_view::npos) continue;
    // The key is the trimmed text before the first '=': " Name = x" matches key "name".
    if (equalsNoCase(trimBlanks(line.substr(0, equals)), key)) return i;
  }
  return to;
}

// A line break inside a value would start a new line of the file.
std::u16string withoutLineBreaks(std::u16string_view value) {
  std::u16string text(value);
  for (auto& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  return text;
}

}  // namespace

bool findValue(std::span<const std::uint8_t> file, std::u16string_view section, std::u16string_view key,
               std::u16string& value) {
  const Document document = parse(file);
  std::size_t header = 0, end = 0;
  if (!findSection(document, section, header, end)) return false;
  const std::size_t line = findKey(document, header + 1, end, key);
  if (line == end) return false;
  const std::u16string_view text = document.lines[line];
  // Everything after the first '=' is the value, so "a=b=c" gives "b=c".
  std::u16string_view found = trimBlanks(text.substr(text.find(u'=') + 1));
  // One pair of matching quotes is removed: "\"x\"" gives x, while "\"x'" stays as it is.
  if (found.size() >= 2 && (found.front() == u'"' || found.front() == u'\'') && found.back() == found.front())
    found = found.substr(1, found.size() - 2);
  value.assign(found);
  return true;
}

std::string withValue(std::span<const std::uint8_t> file, std::u16string_view section, std::u16string_view key,
                      const std::u16string_view* value) {
  Document document = parse(file);
  std::size_t header = 0, end = 0;
  const bool sectionFound = findSection(document, section, header, end);
  // When the section is missing, found is not used: only the append branch below runs.
  const std::size_t found = sectionFound ? findKey(document, header + 1, end, key) : end;
  if (value == nullptr) {
    // Deleting a missing key or section leaves the lines unchanged, though they are still
    // serialised again.
    if (sectionFound && found != end) document.lines.erase(document.lines.begin() + static_cast<std::ptrdiff_t>(found));
    return serialise(document);
  }
  std::u16string line = std::u16string(key) + u"=" + withoutLineBreaks(*value);
  if (sectionFound && found != end) {
    // The key keeps the spelling it has in the file.
    const std::u16string_view existing = document.lines[found];
    // With " Name = old" in the file, writing name=new gives "Name=new": the file's spelling
    // stays, the blanks around '=' go.
    document.lines[found] = std::u16string(trimBlanks(existing.substr(0, existing.find(u'=')))) + u"=" +
                            withoutLineBreaks(*value);
  } else if (sectionFound) {
    // After the section's last line that is not blank.
    std::size_t at = end;
    while (at > header + 1 && trimBlanks(document.lines[at - 1]).empty()) --at;
    document.lines.insert(document.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
  } else {
    while (!document.lines.empty() && trimBlanks(document.lines.back()).empty()) document.lines.pop_back();
    document.lines.push_back(u"[" + std::u16string(section) + u"]");
    document.lines.push_back(std::move(line));
  }
  return serialise(document);
}

bool fileExists(std::u16string_view file) {
  if (file.empty()) return false;
  std::error_code error;
  // The error_code overload turns a failed query into false; a folder is not a regular file here.
  return std::filesystem::is_regular_file(hostPathOf(file), error);
}

bool createEmptyFile(std::u16string_view file) {
  if (file.empty()) return false;
  // Opening with trunc and writing nothing leaves a zero-byte file; the result is whether the
  // stream opened.
  std::ofstream stream(hostPathOf(file), std::ios::binary | std::ios::trunc);
  return static_cast<bool>(stream);
}

#ifdef _WIN32

namespace {
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
}  // namespace

std::int32_t readInt(std::u16string_view section, std::u16string_view key, std::int32_t defaultValue,
                     std::u16string_view file) {
  return static_cast<std::int32_t>(GetPrivateProfileIntW(wide(section).c_str(), wide(key).c_str(), defaultValue,
                                                         wide(file).c_str()));
}

std::u16string readString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText,
                          std::size_t capacity, std::u16string_view file) {
  if (capacity == 0) return {};
  std::vector<wchar_t> buffer(capacity, L'\0');
  const DWORD length = GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(defaultText).c_str(),
                                                buffer.data(), static_cast<DWORD>(capacity), wide(file).c_str());
  // The returned count excludes the terminator; capping at capacity - 1 keeps the copy inside the
  // buffer.
  return std::u16string(buffer.begin(), buffer.begin() + std::min<std::size_t>(length, capacity - 1));
}

bool writeString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                 std::u16string_view file) {
  // Line breaks become spaces so the value stays on one line, as in the non-Windows writer.
  return WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(withoutLineBreaks(value)).c_str(),
                                    wide(file).c_str()) != FALSE;
}

bool deleteKey(std::u16string_view section, std::u16string_view key, std::u16string_view file) {
  // A missing file counts as the key already gone.
  if (!fileExists(file)) return true;
  // A null value makes the call delete the key.
  return WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), nullptr, wide(file).c_str()) != FALSE;
}

#else

namespace {

std::vector<std::uint8_t> readHostFile(std::u16string_view file) {
  std::ifstream stream(hostPathOf(file), std::ios::binary);
  if (!stream) return {};
  // An unreadable file gives no bytes, which parse turns into an empty document: lookups fail, and
  // a write starts the file afresh.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

bool lookUp(std::u16string_view section, std::u16string_view key, std::u16string_view file, std::u16string& value) {
  return findValue(readHostFile(file), section, key, value);
}

// Writes a new file beside the old one and renames it over it, so that readers see either the
// old file or the whole new one.
bool replaceFile(std::u16string_view file, const std::string& bytes) {
  const std::filesystem::path target = hostPathOf(file);
  std::filesystem::path temporary = target;
  // The process id in the name keeps two processes writing the same file from sharing one
  // temporary.
  temporary += ".tmp" + std::to_string(static_cast<long>(getpid()));
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream) return false;
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.flush();
    // Checked after the flush, so a failed write removes the temporary and leaves the target
    // untouched.
    if (!stream) {
      stream.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  // On a failed rename the temporary is removed and the old file stays as it was.
  if (error) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace

std::int32_t readInt(std::u16string_view section, std::u16string_view key, std::int32_t defaultValue,
                     std::u16string_view file) {
  std::u16string value;
  // A missing or empty value gives the default; a present value stops at its first non-digit:
  // "12ab" is 12, "x" is 0.
  if (!lookUp(section, key, file, value) || value.empty()) return defaultValue;
  std::size_t i = 0;
  bool negative = false;
  if (value[0] == u'-' || value[0] == u'+') {
    negative = value[0] == u'-';
    i = 1;
  }
  std::uint32_t number = 0;
  // Digits gather in unsigned arithmetic and are negated there: "-5" becomes 0u - 5, which the
  // cast returns as -5.
  for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
    number = number * 10u + static_cast<std::uint32_t>(value[i] - u'0');
  if (negative) number = 0u - number;
  return static_cast<std::int32_t>(number);
}

std::u16string readString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultText,
                          std::size_t capacity, std::u16string_view file) {
  if (capacity == 0) return {};
  std::u16string value;
  // The default is used only when the key is missing; a key present with an empty value yields
  // empty.
  if (!lookUp(section, key, file, value)) value.assign(defaultText);
  // Cut to capacity - 1 characters, the room the Windows call leaves besides its terminator.
  if (value.size() > capacity - 1) value.resize(capacity - 1);
  return value;
}

bool writeString(std::u16string_view section, std::u16string_view key, std::u16string_view value,
                 std::u16string_view file) {
  if (file.empty()) return false;
  // A missing file reads as no bytes, so the write creates it holding just this section and key.
  return replaceFile(file, withValue(readHostFile(file), section, key, &value));
}

bool deleteKey(std::u16string_view section, std::u16string_view key, std::u16string_view file) {
  if (!fileExists(file)) return true;
  const std::vector<std::uint8_t> bytes = readHostFile(file);
  std::u16string ignored;
  // Nothing to delete counts as success and the file is not rewritten.
  if (!findValue(bytes, section, key, ignored)) return true;
  return replaceFile(file, withValue(bytes, section, key, nullptr));
}

#endif

}  // namespace korvane::profile
