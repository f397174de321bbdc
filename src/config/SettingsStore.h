#pragma once
// One routine names every configuration key, its kind and its default; a SettingsStore runs it
// in either direction: in read mode each call sets the value from the store (the default when
// the key is missing), in write mode each call writes the value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::config {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  virtual bool isWriting() const = 0;

  // A signed 32-bit value; the same as exchangeInt.
  virtual void exchangeValue(std::u16string_view key, std::int32_t& value, std::int32_t defaultValue) {
    exchangeInt(key, value, defaultValue);
  }
  // A 32-bit flag (0 or 1; any other stored number counts as on); the same as exchangeInt.
  virtual void exchangeFlag(std::u16string_view key, std::int32_t& flag, std::int32_t defaultValue) {
    exchangeInt(key, flag, defaultValue);
  }
  // Decimal text in the store; reading converts the value's leading decimal digits.
  virtual void exchangeInt(std::u16string_view key, std::int32_t& value, std::int32_t defaultValue) = 0;
  // Bytes as two upper-case hexadecimal digits each, separated by single spaces. Writing answers
  // whether the write succeeded; reading fills at most `count` bytes from the pairs present
  // (bytes without a pair keep their values) and answers whether the key's text was not empty.
  virtual bool exchangeBytes(std::u16string_view key, std::uint8_t* bytes, std::size_t count) = 0;
  // Text of at most capacity - 1 characters. A text holding a double quote is written inside
  // one more pair of double quotes, because reading removes one enclosing pair.
  virtual void exchangeText(std::u16string_view key, std::u16string& text, std::u16string_view defaultText,
                            std::size_t capacity) = 0;
  virtual void exchangeUnsigned16(std::u16string_view key, std::uint16_t& value, std::uint16_t defaultValue) {
    std::int32_t wide = value;
    exchangeInt(key, wide, defaultValue);
    value = static_cast<std::uint16_t>(wide);
  }
  virtual void exchangeSigned16(std::u16string_view key, std::int16_t& value, std::int16_t defaultValue) {
    std::int32_t wide = value;
    exchangeValue(key, wide, defaultValue);
    value = static_cast<std::int16_t>(wide);
  }
  // Deletes the key, in either mode.
  virtual void removeKey(std::u16string_view key) = 0;
  // Writing: the value with `decimals` digits after the point, as text. Reading: the text's
  // number, or the default when the key is missing or holds no number.
  virtual void exchangeReal(std::u16string_view key, int decimals, double& value, double defaultValue) = 0;
};

}  // namespace korvane::config
