#pragma once
// The small value types every module uses: a packed list of strings (also the row texts'
// pool), a growable string, a growable integer array, the parsed command line, the table tying
// window handles to their objects, and a raw byte buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane {

// Strings back to back in blocks, addressed by index. Strings are never removed or changed
// singly, so tens of thousands of row texts cost a few allocations. A full block is never
// moved: a new one follows it (each twice the size of the last, up to 2 MB), so storing a
// million texts needs their size and no second copy while growing.
class StringList {
 public:
  // Size of the first block in characters (1024 by default); owners may raise it before the
  // first add.
  void setCharacterStep(std::size_t step) { characterStep_ = step; }

  // Stores a copy of `text` and answers its index (the count before the call).
  int add(std::u16string_view text);
  // The string, or null when `index` is not below the count.
  const char16_t* get(int index) const;
  // The string, or "" when `index` is out of range.
  std::u16string_view getOrEmpty(int index) const;
  // The highest index whose string equals `text` ignoring case, or -1.
  int findLastNoCase(std::u16string_view text) const;
  int count() const { return static_cast<int>(places_.size()); }
  // Frees everything; the list stays usable.
  void release();

 private:
  static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;  // characters
  // Each block is reserved once at its full size and only filled.
  std::vector<std::vector<char16_t>> blocks_;
  // Per string: its block (high half) and its first character's offset in it (low half); the
  // string ends before the next string of its block, or before its block's last character.
  std::vector<std::uint64_t> places_;
  std::size_t characterStep_ = 1024;
};

// The collector's one list of all row texts; rows hold indexes into it.
using StringPool = StringList;

// A growable wide string; `append` of a character at a time stays cheap.
class GrowableString {
 public:
  // Makes position n writable.
  void reserve(std::size_t n) { text_.reserve(n + 1); }
  // Copies n characters (n = npos: the whole text).
  void assign(std::u16string_view text, std::size_t n = std::u16string_view::npos);
  void append(std::u16string_view text, std::size_t n = std::u16string_view::npos);
  void append(char16_t c) { text_ += c; }
  std::size_t length() const { return text_.size(); }
  const std::u16string& text() const { return text_; }
  void release() { std::u16string().swap(text_); }

 private:
  std::u16string text_;
};

// A growable array of signed 32-bit integers; reading outside 0..count-1 gives 0.
class DynamicArray {
 public:
  // Ignored for negative indexes; grows the count to index + 1 when needed.
  void set(int index, std::int32_t value);
  std::int32_t at(int index) const {
    return index >= 0 && index < count() ? values_[static_cast<std::size_t>(index)] : 0;
  }
  int count() const { return static_cast<int>(values_.size()); }
  void release() { std::vector<std::int32_t>().swap(values_); }

 private:
  std::vector<std::int32_t> values_;
};

// The command line's arguments, split as the program always has (see parse).
class CommandLine {
 public:
  // Splits `text` (the command line without the program's name) and answers the count: only
  // U+0020 separates, a double quote toggles quoting and is dropped, no escape character.
  int parse(std::u16string_view text);
  // Takes arguments already split (by a shell).
  void assign(const std::vector<std::u16string>& arguments) {
    arguments_.release();
    for (const auto& argument : arguments) arguments_.add(argument);
  }
  int count() const { return arguments_.count(); }
  // Argument i; "" when i is past the end (so a switch at the end gets an empty value).
  std::u16string_view arg(int i) const { return i < 0 ? std::u16string_view() : arguments_.getOrEmpty(i); }
  // The lowest index of an argument equal to `name` ignoring case, or -1.
  int find(std::u16string_view name) const;

 private:
  StringList arguments_;
};

// Ties window handles to the objects that own them. Freed slots are reused before growing.
template <typename Object, typename Handle>
class HandleMap {
 public:
  void add(Object* object, Handle handle) {
    for (auto& slot : slots_) {
      if (slot.first == nullptr) {
        slot = {object, handle};
        return;
      }
    }
    const std::size_t used = slots_.size();
    slots_.resize(used + kStep, {nullptr, Handle{}});
    slots_[used] = {object, handle};
  }
  // Clears the first slot holding `object`; false when none does.
  bool remove(Object* object) {
    for (auto& slot : slots_) {
      if (slot.first == object) {
        slot = {nullptr, Handle{}};
        return true;
      }
    }
    return false;
  }
  Object* find(Handle handle) const {
    for (const auto& slot : slots_)
      if (slot.first != nullptr && slot.second == handle) return slot.first;
    return nullptr;
  }
  std::size_t slotCount() const { return slots_.size(); }

 private:
  static constexpr std::size_t kStep = 8;
  std::vector<std::pair<Object*, Handle>> slots_;
};

// A raw byte block.
class ByteBuffer {
 public:
  // Exactly n bytes; old contents are dropped.
  void allocate(std::size_t n) {
    std::vector<std::uint8_t> fresh(n);
    bytes_.swap(fresh);
  }
  // At least n + 1 bytes, grown in steps of 5000, old contents kept.
  void reserve(std::size_t n) {
    if (n < bytes_.size()) return;
    std::size_t capacity = bytes_.size();
    while (capacity <= n) capacity += kStep;
    bytes_.resize(capacity);
  }
  void release() { std::vector<std::uint8_t>().swap(bytes_); }
  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t capacity() const { return bytes_.size(); }

 private:
  static constexpr std::size_t kStep = 5000;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace korvane
