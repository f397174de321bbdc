#include "base/JsonText.h"

#include <type_traits>

namespace korvane {
namespace {

template <typename Char>
void appendEscaped(std::basic_string<Char>& out, std::basic_string_view<Char> text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += Char('"');
  for (const Char c : text) {
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    switch (code) {
      case '"': out += Char('\\'), out += Char('"'); break;
      case '\\': out += Char('\\'), out += Char('\\'); break;
      case '\n': out += Char('\\'), out += Char('n'); break;
      case '\r': out += Char('\\'), out += Char('r'); break;
      case '\t': out += Char('\\'), out += Char('t'); break;
      default:
        if (code < 0x20) {
          for (const char e : {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xF]}) out += Char(e);
        } else {
          out += c;
        }
    }
  }
  out += Char('"');
}

}  // namespace

void appendJsonString(std::u16string& out, std::u16string_view text) { appendEscaped(out, text); }
void appendJsonString(std::string& out, std::string_view utf8) { appendEscaped(out, utf8); }

}  // namespace korvane
