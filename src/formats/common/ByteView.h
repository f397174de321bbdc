#pragma once
// The one bounds-checked window onto outside bytes that every format reader reads through.
// Every read says whether it fitted; nothing here can read past the span.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace korvane::formats {

using Bytes = std::span<const std::uint8_t>;

class ByteView {
 public:
  ByteView() = default;
  explicit ByteView(Bytes bytes) : bytes_(bytes) {}
  ByteView(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  Bytes bytes() const { return bytes_; }

  // True when [offset, offset + length) lies inside the view (no wrap-around).
  bool has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::optional<std::uint8_t> u8(std::size_t offset) const {
    if (!has(offset, 1)) return std::nullopt;
    return bytes_[offset];
  }
  std::optional<std::uint16_t> u16(std::size_t offset) const { return little<std::uint16_t>(offset); }
  std::optional<std::uint32_t> u32(std::size_t offset) const { return little<std::uint32_t>(offset); }
  std::optional<std::uint64_t> u64(std::size_t offset) const { return little<std::uint64_t>(offset); }
  std::optional<std::int32_t> i32(std::size_t offset) const {
    auto v = u32(offset);
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  }

  // The sub-view [offset, offset + length), or nothing when it does not fit.
  std::optional<ByteView> sub(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) return std::nullopt;
    return ByteView(bytes_.subspan(offset, length));
  }
  // Everything from `offset` on (empty when offset is past the end).
  ByteView from(std::size_t offset) const {
    return offset >= bytes_.size() ? ByteView() : ByteView(bytes_.subspan(offset));
  }

  // True when the bytes at `offset` equal `signature`.
  bool matches(std::size_t offset, std::span<const std::uint8_t> signature) const {
    if (!has(offset, signature.size())) return false;
    for (std::size_t i = 0; i < signature.size(); ++i)
      if (bytes_[offset + i] != signature[i]) return false;
    return true;
  }
  bool matches(std::size_t offset, const char* ascii) const {
    std::size_t n = 0;
    while (ascii[n] != 0) ++n;
    return matches(offset, std::span(reinterpret_cast<const std::uint8_t*>(ascii), n));
  }

  // UTF-16LE text of at most `maxChars` characters from `offset`, stopping at a NUL or at the
  // end of the view (an odd last byte is dropped).
  std::u16string utf16z(std::size_t offset, std::size_t maxChars = SIZE_MAX) const {
    std::u16string text;
    utf16zInto(text, offset, maxChars);
    return text;
  }
  // The same text into `text`, whose storage is reused: no allocation once it is large enough.
  void utf16zInto(std::u16string& text, std::size_t offset, std::size_t maxChars = SIZE_MAX) const {
    text.clear();
    if (offset > bytes_.size()) return;
    for (std::size_t i = offset; i + 1 < bytes_.size() && text.size() < maxChars; i += 2) {
      const char16_t c = static_cast<char16_t>(bytes_[i] | (bytes_[i + 1] << 8));
      if (c == 0) break;
      text += c;
    }
  }
  // Exactly `chars` UTF-16LE characters (NULs kept), or nothing when they do not fit.
  std::optional<std::u16string> utf16(std::size_t offset, std::size_t chars) const {
    if (chars > SIZE_MAX / 2 || !has(offset, chars * 2)) return std::nullopt;
    std::u16string text(chars, u'\0');
    for (std::size_t i = 0; i < chars; ++i)
      text[i] = static_cast<char16_t>(bytes_[offset + 2 * i] | (bytes_[offset + 2 * i + 1] << 8));
    return text;
  }

 private:
  template <typename T>
  std::optional<T> little(std::size_t offset) const {
    if (!has(offset, sizeof(T))) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes_[offset + i]) << (8 * i));
    return value;
  }

  Bytes bytes_;
};

// A sequential reader over a ByteView. A read that does not fit sets a sticky failure flag and
// returns zero; check ok() once after a group of reads.
class ByteCursor {
 public:
  explicit ByteCursor(ByteView view, std::size_t position = 0) : view_(view), position_(position) {
    if (position_ > view_.size()) failed_ = true;
  }

  bool ok() const { return !failed_; }
  std::size_t position() const { return position_; }
  std::size_t remaining() const { return failed_ ? 0 : view_.size() - position_; }
  void seek(std::size_t position) {
    if (position > view_.size()) failed_ = true;
    else position_ = position;
  }
  void skip(std::size_t count) {
    if (!view_.has(position_, count)) failed_ = true;
    else position_ += count;
  }

  std::uint8_t u8() { return take(view_.u8(position_), 1); }
  std::uint16_t u16() { return take(view_.u16(position_), 2); }
  std::uint32_t u32() { return take(view_.u32(position_), 4); }
  std::uint64_t u64() { return take(view_.u64(position_), 8); }
  ByteView bytes(std::size_t count) {
    auto sub = failed_ ? std::nullopt : view_.sub(position_, count);
    if (!sub) {
      failed_ = true;
      return {};
    }
    position_ += count;
    return *sub;
  }
  std::u16string utf16(std::size_t chars) {
    auto text = failed_ ? std::nullopt : view_.utf16(position_, chars);
    if (!text) {
      failed_ = true;
      return {};
    }
    position_ += chars * 2;
    return *text;
  }

 private:
  template <typename T>
  T take(std::optional<T> value, std::size_t width) {
    if (failed_ || !value) {
      failed_ = true;
      return 0;
    }
    position_ += width;
    return *value;
  }

  ByteView view_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace korvane::formats
