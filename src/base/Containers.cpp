#include "base/Containers.h"

#include "base/Text.h"

namespace korvane {

void StringList::reserveSteps() {
  characters_.reserve(characterStep_);
  offsets_.reserve(offsetStep_);
}

int StringList::add(std::u16string_view text) {
  // The blocks grow geometrically (the steps are only the first sizes): a million row texts
  // must not copy the block thousands of times.
  const int index = count();
  offsets_.push_back(static_cast<std::int32_t>(characters_.size()));
  characters_.insert(characters_.end(), text.begin(), text.end());
  characters_.push_back(u'\0');
  return index;
}

const char16_t* StringList::get(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return characters_.data() + offsets_[static_cast<std::size_t>(index)];
}

std::u16string_view StringList::getOrEmpty(int index) const {
  if (index < 0 || index >= count()) return u"";
  const auto i = static_cast<std::size_t>(index);
  const std::size_t begin = static_cast<std::size_t>(offsets_[i]);
  const std::size_t end = i + 1 < offsets_.size() ? static_cast<std::size_t>(offsets_[i + 1]) : characters_.size();
  return std::u16string_view(characters_.data() + begin, end - begin - 1);
}

int StringList::findLastNoCase(std::u16string_view text) const {
  for (int i = count() - 1; i >= 0; --i)
    if (equalsNoCase(getOrEmpty(i), text)) return i;
  return -1;
}

void StringList::release() {
  std::vector<char16_t>().swap(characters_);
  std::vector<std::int32_t>().swap(offsets_);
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
