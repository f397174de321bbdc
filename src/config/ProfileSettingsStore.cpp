/*
 * Backs the settings store with a profile file. Each exchange method either writes the member
 * under its key in section_ or reads it back with a default, according to the store's mode.
 * Integers are written in decimal, byte arrays as space-separated hexadecimal pairs, texts with an
 * extra pair of quotes when they hold one, and reals as fixed-point text. Each failed write or key
 * deletion clears writesSucceeded_, which the caller checks once at the end.
 */
#include "config/ProfileSettingsStore.h"

#include <cstdio>
#include <cstdlib>

#include "base/Text.h"
#include "support/ProfileFile.h"

namespace korvane::config {
namespace {

int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::u16string decimal(std::int32_t value) { return fromAscii(std::to_string(value)); }

}  // namespace

std::u16string bytesToText(const std::uint8_t* bytes, std::size_t count, std::size_t capacity) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string text;
  for (std::size_t i = 0; i < count; ++i) {
    // Room is kept for a terminating NUL. With capacity 8, "AB" needs 2 and "AB CD" needs 5, but a
    // third byte would need 8, so the text stops at two bytes.
    const std::size_t needed = text.size() + (i == 0 ? 2 : 3);
    if (capacity == 0 || needed > capacity - 1) break;
    if (i > 0) text += u' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::size_t textToBytes(std::u16string_view text, std::uint8_t* bytes, std::size_t count) {
  std::size_t position = 0, stored = 0;
  while (stored < count) {
    while (position < text.size() && text[position] == u' ') ++position;
    if (position >= text.size()) break;
    const std::u16string_view pair = text.substr(position, 2);
    unsigned value = 0;
    for (char16_t c : pair) {
      const int digit = hexDigit(c);
      if (digit < 0) break;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    bytes[stored++] = static_cast<std::uint8_t>(value);
    position += pair.size();
  }
  return stored;
}

bool ProfileSettingsStore::write(std::u16string_view key, std::u16string_view value) {
  const bool ok = profile::writeString(section_, key, value, filePath_);
  if (!ok) writesSucceeded_ = false;
  return ok;
}

void ProfileSettingsStore::exchangeInt(std::u16string_view key, std::int32_t& value, std::int32_t defaultValue) {
  // The write's result is not returned here; a failure still shows in allWritesSucceeded.
  if (isWriting()) write(key, decimal(value));
  else value = profile::readInt(section_, key, defaultValue, filePath_);
}

bool ProfileSettingsStore::exchangeBytes(std::u16string_view key, std::uint8_t* bytes, std::size_t count) {
  if (isWriting()) return write(key, bytesToText(bytes, count, kBytesTextCapacity));
  const std::u16string text = profile::readString(section_, key, u"", kBytesTextCapacity, filePath_);
  textToBytes(text, bytes, count);
  // True only when the key held text; count bounds the bytes stored however long the text is.
  return !text.empty();
}

void ProfileSettingsStore::exchangeText(std::u16string_view key, std::u16string& text, std::u16string_view defaultText,
                                        std::size_t capacity) {
  if (isWriting()) {
    // Reading removes one enclosing pair of quotes, so a text holding a quote gets one more pair.
    if (text.find(u'"') != std::u16string::npos) write(key, u"\"" + text + u"\"");
    else write(key, text);
  } else {
    text = profile::readString(section_, key, defaultText, capacity, filePath_);
  }
}

void ProfileSettingsStore::removeKey(std::u16string_view key) {
  if (!profile::deleteKey(section_, key, filePath_)) writesSucceeded_ = false;
}

void ProfileSettingsStore::exchangeReal(std::u16string_view key, int decimals, double& value, double defaultValue) {
  if (isWriting()) {
    char format[16], buffer[512];
    // The decimals are clamped to 0-40, so 2 builds the format "%0.2f" and 3.14159 is written as
    // "3.14".
    std::snprintf(format, sizeof format, "%%0.%df", decimals < 0 ? 0 : (decimals > 40 ? 40 : decimals));
    std::snprintf(buffer, sizeof buffer, format, value);
    std::u16string text = fromAscii(buffer);
    exchangeText(key, text, u"", 512);
    return;
  }
  const std::u16string text = profile::readString(section_, key, u"", 512, filePath_);
  const std::string narrow = toUtf8(text);
  char* end = nullptr;
  const double parsed = std::strtod(narrow.c_str(), &end);
  // Text that strtod cannot start on, including a missing key, gives the default; characters after
  // a number are ignored.
  value = (end == narrow.c_str()) ? defaultValue : parsed;
}

}  // namespace korvane::config
