#pragma once
// A growable buffer of UTF-16 text that the renderers append to without clearing new space
// first; kept across records so that rendering allocates only while a record is the largest yet.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace korvane::formats::evtx {

class TextBuffer {
 public:
  void clear() { size_ = 0; }
  std::size_t size() const { return size_; }
  const char16_t* data() const { return data_.get(); }
  std::u16string_view view() const { return {data_.get(), size_}; }

  // Room for `n` more characters: write them at the pointer, then commit(n).
  char16_t* reserve(std::size_t n) {
    if (n > capacity_ - size_) grow(n);
    return data_.get() + size_;
  }
  void commit(std::size_t n) { size_ += n; }
  // Drops the last `n` characters.
  void shrink(std::size_t n) { size_ = n < size_ ? size_ - n : 0; }

  void push_back(char16_t c) {
    if (size_ == capacity_) grow(1);
    data_[size_++] = c;
  }
  void append(const char16_t* text, std::size_t n) {
    std::memcpy(reserve(n), text, n * sizeof(char16_t));
    size_ += n;
  }

 private:
  void grow(std::size_t n) {
    std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_ * 2;
    while (capacity - size_ < n) capacity *= 2;
    auto data = std::make_unique_for_overwrite<char16_t[]>(capacity);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_ * sizeof(char16_t));
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char16_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace korvane::formats::evtx
