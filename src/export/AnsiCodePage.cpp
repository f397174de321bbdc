/*
 * Converts UTF-16 text to the export's ANSI encoding and names that encoding for XML declarations.
 * On Windows both come from the system's code page. Elsewhere a process-wide AnsiEncoding holds
 * the name and an iconv converter. It starts as UTF-8 with no converter, setAnsiEncoding replaces
 * it, and toAnsiCodePage then uses whichever is current.
 */
#include "export/AnsiCodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <memory>
#endif

#include "base/Text.h"

namespace korvane::exporting {
namespace {

// What an XML declaration calls a Windows code page.
std::string codePageName(unsigned page) {
  // Code pages without a special name become "windows-" and the number, so 1252 gives
  // "windows-1252".
  switch (page) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "EUC-KR";
    case 950: return "Big5";
    default: return "windows-" + std::to_string(page);
  }
}

}  // namespace

#ifdef _WIN32

std::string toAnsiCodePage(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // The first call only measures the output; zero means the conversion failed, and an empty string
  // is returned.
  const int needed = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

std::string ansiCodePageName() { return codePageName(GetACP()); }

#else

namespace {

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openConverter(const std::string& encoding) {
  const iconv_t handle = iconv_open(encoding.c_str(), "UTF-16LE");
  if (handle == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return IconvHandle(handle);
}

// The encoding of this run: UTF-8 (no converter) or one the system converts to.
struct AnsiEncoding {
  std::string name = "UTF-8";  // for the XML declaration
  IconvHandle converter;       // null: UTF-8
};

AnsiEncoding& ansiEncoding() {
  // There is one encoding per process, made on first use; setAnsiEncoding assigns over it.
  static AnsiEncoding encoding;
  return encoding;
}

bool isUtf8Name(std::string_view name) {
  return name.empty() || equalsNoCase(fromAscii(name), u"UTF-8") || equalsNoCase(fromAscii(name), u"UTF8") ||
         name == "ANSI_X3.4-1968";
}

// Converts one UTF-16 unit sequence; a character the encoding lacks becomes "?".
std::string convert(iconv_t converter, std::u16string_view text) {
  // The converter reads UTF-16LE: the text's own bytes on a little-endian machine.
  std::string little;
  if constexpr (std::endian::native == std::endian::little) {
    little.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  } else {
    little.reserve(text.size() * 2);
    for (char16_t c : text) {
      little += static_cast<char>(c & 0xFF);
      little += static_cast<char>(c >> 8);
    }
  }
  std::string out;
  char buffer[1024];
  char* in = little.data();
  std::size_t inLeft = little.size();
  // Resets the converter's shift state so nothing is carried over from the previous text.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0) {
    char* next = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t result = iconv(converter, &in, &inLeft, &next, &room);
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    // E2BIG only means the 1,024-byte buffer filled. Its bytes are already appended, so the loop
    // refills the buffer from where the input stopped.
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // Not representable (EILSEQ) or cut short (EINVAL, an unpaired surrogate): skip one
    // character, a surrogate pair whole.
    out += '?';
    const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
    std::size_t skip = 2;
    // A high surrogate followed by a low one is skipped as one character, 4 bytes; anything else
    // skips 2.
    if (unit >= 0xD800 && unit <= 0xDBFF && inLeft >= 4) {
      const char16_t low = static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
      if (low >= 0xDC00 && low <= 0xDFFF) skip = 4;
    }
    skip = std::min(skip, inLeft);
    in += skip;
    inLeft -= skip;
  }
  return out;
}

}  // namespace

std::string toAnsiCodePage(std::u16string_view text) {
  const AnsiEncoding& encoding = ansiEncoding();
  if (!encoding.converter) return toUtf8(text);
  return convert(static_cast<iconv_t>(encoding.converter.get()), text);
}

std::string ansiCodePageName() { return ansiEncoding().name; }

std::string windowsCodePageEncoding(long codePage) {
  // The opened converter is only a test and is closed as soon as the check ends.
  if (codePage <= 0 || codePage > 65535) return {};
  const std::string name = "CP" + std::to_string(codePage);
  return openConverter(name) ? name : std::string();
}

bool setAnsiEncoding(std::string_view name) {
  AnsiEncoding chosen;
  // UTF-8 names keep the default: the name stays "UTF-8" and no converter is opened.
  if (!isUtf8Name(name)) {
    chosen.converter = openConverter(std::string(name));
    // Returning here leaves the current encoding as it was, since chosen is only assigned at the
    // end.
    if (!chosen.converter) return false;
    chosen.name = std::string(name);
    // "CP1252" is declared as "windows-1252", as the Windows program declares its code page.
    const std::string_view digits = name.size() > 2 && (name[0] == 'C' || name[0] == 'c') &&
                                            (name[1] == 'P' || name[1] == 'p')
                                        ? name.substr(2)
                                        : std::string_view();
    // Up to five digits keep stoul in range. "cp932" becomes "Shift_JIS", while "CP1252X" fails
    // the digit test and keeps its own spelling.
    if (!digits.empty() && digits.size() <= 5 && digits.find_first_not_of("0123456789") == std::string_view::npos)
      chosen.name = codePageName(static_cast<unsigned>(std::stoul(std::string(digits))));
  }
  ansiEncoding() = std::move(chosen);
  return true;
}

#endif

}  // namespace korvane::exporting
