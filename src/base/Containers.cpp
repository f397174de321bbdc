/*
 * Implements the shared containers. StringList packs each string and its terminator into blocks it
 * reserves once, and keeps one packed place per index. CommandLine keeps its split arguments in
 * such a list. GrowableString cuts copies to n characters, and DynamicArray pads the gaps it opens
 * with zeros. Case-insensitive lookups use equalsNoCase, which folds A-Z only.
 */
#include "base/Containers.h"

#include <algorithm>

#include "base/Text.h"

namespace korvane {

int StringList::add(std::u16string_view text) {
  const int index = count();
  const std::size_t need = text.size() + 1;
  // A new block starts when the last one cannot take the text plus its terminator. So a string
  // never spans two blocks, and a block never grows past its reserved capacity.
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < need) {
    // Each new block asks for twice the last one's capacity, capped at kLargestBlock: with the
    // default step that is 1024, then 2048, then 4096 characters.
    const std::size_t step = blocks_.empty() ? characterStep_ : std::min(2 * blocks_.back().capacity(), kLargestBlock);
    blocks_.emplace_back().reserve(std::max({step, need, std::size_t{16}}));
  }
  std::vector<char16_t>& block = blocks_.back();
  // The high 32 bits hold the block index and the low 32 bits the offset of the first character.
  // For example, a string added after "ab" (stored as a, b, NUL) in block 0 gets offset 3.
  places_.push_back((static_cast<std::uint64_t>(blocks_.size() - 1) << 32) | block.size());
  block.insert(block.end(), text.begin(), text.end());
  block.push_back(u'\0');
  return index;
}

const char16_t* StringList::get(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  const std::uint64_t place = places_[static_cast<std::size_t>(index)];
  return blocks_[place >> 32].data() + (place & 0xFFFFFFFFu);
}

std::u16string_view StringList::getOrEmpty(int index) const {
  if (index < 0 || index >= count()) return u"";
  const auto i = static_cast<std::size_t>(index);
  const std::uint64_t place = places_[i];
  const std::vector<char16_t>& block = blocks_[place >> 32];
  const std::size_t begin = place & 0xFFFFFFFFu;
  // No length is stored, so the end is where the next string of the same block starts, less one
  // for the NUL. With "ab\0cd\0", string 0 spans 0 to 3 and has length 2.
  const bool nextInBlock = i + 1 < places_.size() && (places_[i + 1] >> 32) == (place >> 32);
  const std::size_t end = nextInBlock ? (places_[i + 1] & 0xFFFFFFFFu) : block.size();
  return std::u16string_view(block.data() + begin, end - begin - 1);
}

int StringList::findLastNoCase(std::u16string_view text) const {
  for (int i = count() - 1; i >= 0; --i)
    if (equalsNoCase(getOrEmpty(i), text)) return i;
  return -1;
}

void StringList::release() {
  std::vector<std::vector<char16_t>>().swap(blocks_);
  std::vector<std::uint64_t>().swap(places_);
}

void GrowableString::assign(std::u16string_view text, std::size_t n) {
  text_.assign(text.substr(0, n));
}

void GrowableString::append(std::u16string_view text, std::size_t n) { text_.append(text.substr(0, n)); }

void DynamicArray::set(int index, std::int32_t value) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  if (i >= values_.size()) {
    if (i >= values_.capacity()) {
      // Capacity grows in steps of 32 from its current value: from 0, index 40 reserves 64. The
      // resize then fills any skipped indexes with 0.
      std::size_t capacity = values_.capacity();
      while (capacity <= i) capacity += 32;
      values_.reserve(capacity);
    }
    values_.resize(i + 1, 0);
  }
  values_[i] = value;
}

int CommandLine::parse(std::u16string_view text) {
  arguments_.release();
  bool inQuotes = false;
  bool betweenArguments = true;
  std::u16string current;
  for (char16_t c : text) {
    if (c == u' ' && !inQuotes) {
      if (!betweenArguments) {
        arguments_.add(current);
        current.clear();
        betweenArguments = true;
      }
    } else if (c == u'"') {
      inQuotes = !inQuotes;
      betweenArguments = false;
    } else {
      // Spaces inside quotes are kept, except ones that would begin an argument.
      if (!(current.empty() && c == u' ')) current += c;
      betweenArguments = false;
    }
  }
  if (!current.empty()) arguments_.add(current);
  return count();
}

int CommandLine::find(std::u16string_view name) const {
  for (int i = 0; i < count(); ++i)
    if (equalsNoCase(arguments_.getOrEmpty(i), name)) return i;
  return -1;
}

}  // namespace korvane
