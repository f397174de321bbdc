/*
 * Backs the test list, a fake list control, in-memory files and an in-memory settings store.
 * TestList keeps every cell text once in a shared pool, and each row holds indexes into it.
 * getText answers either a view into the pool or a copy in the caller's scratch buffer, and
 * compare gives column 0 a numeric order or defers to text comparison. FakeControl records column
 * widths, display order, header images, selections and writes so tests can inspect them.
 * MemoryFiles maps paths to byte strings, and MemorySettings reads or writes through one set of
 * exchange methods, chosen by its writing flag.
 */
#include "listview/TestList.h"

#include <algorithm>

#include "base/Text.h"

namespace korvane::listview::testing {

// These titles are what name lookups search; for example "file" occurs, case ignored, in both
// Filename (column 2) and File Extension (column 5).
std::vector<ColumnDefinition> TestList::actionLikeColumns() {
  return {
      {u"Action Time", u"Action Time", 120, 20, true},
      {u"Description", u"Description", 150, 50, true},
      {u"Filename", u"Filename", 150, 50, true},
      {u"Full Path", u"Full Path", 250, 50, true},
      {u"More Information", u"More Information", 150, 50, true},
      {u"File Extension", u"File Extension", 120, 50, true},
  };
}

TestRow& TestList::add(std::vector<std::u16string> cells, std::int64_t number, bool hidden) {
  TestRow row;
  // -1 marks a cell without text, and getText answers an empty view for it.
  row.texts.fill(-1);
  // Cells past the sixth are dropped, and missing cells stay -1.
  for (std::size_t c = 0; c < cells.size() && c < row.texts.size(); ++c) {
    // The pool size before push_back is the new text's index, so an empty pool gives 0; equal
    // texts are stored again, not shared.
    row.texts[c] = static_cast<int>(pool.size());
    pool.push_back(cells[c]);
  }
  row.number = number;
  row.setHiddenByFilter(hidden);
  // The store is a RowBlock<TestRow>, so the row the list holds can be cast back to TestRow.
  return static_cast<TestRow&>(addRow(row));
}

std::vector<std::u16string> TestList::columnTexts(int column) const {
  std::vector<std::u16string> texts;
  std::u16string scratch;
  // One scratch buffer serves every call, so each answer is copied into a string at once, before
  // the next getText overwrites the buffer.
  for (int i = 0; i < rowCount(); ++i) texts.emplace_back(getText(row(static_cast<std::size_t>(i)), column, scratch));
  return texts;
}

std::vector<ColumnDefinition> TestList::columnTable() const { return table; }

std::u16string_view TestList::getText(const ReportRow& row, int column, std::u16string& scratch) const {
  const auto& testRow = static_cast<const TestRow&>(row);
  // Columns outside 0 to 5 answer empty, matching the six-entry texts array.
  if (column < 0 || column >= 6) return {};
  const int index = testRow.texts[static_cast<std::size_t>(column)];
  if (index < 0) return {};
  // Without viaScratch the view points into the pool itself; with it, the text is copied so the
  // view lives only as long as the scratch buffer's current contents.
  if (!viaScratch) return pool[static_cast<std::size_t>(index)];
  scratch = pool[static_cast<std::size_t>(index)];
  return scratch;
}

int TestList::compare(const ReportRow& a, const ReportRow& b, int column) const {
  // kCompareTexts tells the engine to compare the cells' texts instead; only column 0 with
  // numericColumn0 on compares numbers.
  if (column != 0 || !numericColumn0) return kCompareTexts;
  const auto x = static_cast<const TestRow&>(a).number;
  const auto y = static_cast<const TestRow&>(b).number;
  // Compared rather than subtracted, because the difference of two int64 values may not fit an
  // int.
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- FakeControl -----------------------------------------------------------------------------

FakeControl::FakeControl(int columns)
    : widths(static_cast<std::size_t>(columns), 100),
      order(static_cast<std::size_t>(columns)),
      headerImages(static_cast<std::size_t>(columns), -2) {
  // Display position c starts out holding column c.
  for (int c = 0; c < columns; ++c) order[static_cast<std::size_t>(c)] = c;
}

int FakeControl::selectedCount() const { return static_cast<int>(selected.size()); }

void FakeControl::setItemState(int item, std::uint32_t state, std::uint32_t mask) {
  // Calls whose mask lacks the selected bit change nothing here.
  if (!(mask & item_state::selected)) return;
  const bool on = (state & item_state::selected) != 0;
  auto apply = [&](int i) {
    if (on)
      selected[i] = true;
    else
      selected.erase(i);
  };
  // A negative item applies the state to every item from 0 to items - 1.
  if (item >= 0) {
    apply(item);
    return;
  }
  for (int i = 0; i < items; ++i) apply(i);
}

bool FakeControl::readColumn(int column, int& width, int& position) const {
  if (column < 0 || column >= static_cast<int>(widths.size())) return false;
  width = widths[static_cast<std::size_t>(column)];
  // order holds each column once, so the column's index in order is its display position.
  position = static_cast<int>(std::find(order.begin(), order.end(), column) - order.begin());
  return true;
}

// The clamp uses the size after the erase, so a position past the end puts the column last; e.g.
// {0,1,2,3,4,5} with moveColumn(0, 9) gives {1,2,3,4,5,0}.
void FakeControl::moveColumn(int column, int position) {
  order.erase(std::find(order.begin(), order.end(), column));
  order.insert(order.begin() + std::clamp(position, 0, static_cast<int>(order.size())), column);
}

void FakeControl::writeColumn(int column, int width, int position, bool setWidth) {
  // For example, writeColumn(2, 80, 0, false) is recorded as "2:80:0:-" and leaves the width alone
  // but still moves the column.
  writes.push_back(std::to_string(column) + ":" + std::to_string(width) + ":" + std::to_string(position) + ":" +
                   (setWidth ? "w" : "-"));
  if (setWidth) widths[static_cast<std::size_t>(column)] = width;
  moveColumn(column, position);
}

// ---- MemoryFiles -----------------------------------------------------------------------------

namespace {

class MemoryFile : public platform::OutputFile {
 public:
  // Holds a reference to the map's string; references to std::map values stay valid while other
  // paths are inserted.
  MemoryFile(std::string& bytes, std::size_t failAfter) : bytes_(bytes), failAfter_(failAfter) {}
  bool write(const void* data, std::size_t count) override {
    // A write that would pass failAfter appends nothing: with failAfter 10 and 8 bytes written, a
    // 3-byte write fails and the 8 remain.
    if (bytes_.size() + count > failAfter_) return false;
    bytes_.append(static_cast<const char*>(data), count);
    return true;
  }

 private:
  std::string& bytes_;
  std::size_t failAfter_;
};

}  // namespace

std::unique_ptr<platform::OutputFile> MemoryFiles::createForWriting(std::u16string_view path, std::uint32_t& error) {
  // Every attempt is counted, refused ones included.
  ++creates;
  if (refuseWith != 0) {
    error = refuseWith;
    return nullptr;
  }
  // The path's entry is created or emptied, so writing a path twice keeps only the second
  // contents.
  std::string& bytes = files[std::u16string(path)];
  bytes.clear();
  return std::make_unique<MemoryFile>(bytes, failAfter);
}

std::unique_ptr<platform::OutputFile> MemoryFiles::standardOutput() {
  // Standard output is the "" entry and is never cleared, so successive outputs accumulate.
  return std::make_unique<MemoryFile>(files[u""], failAfter);
}

MemoryPlatform::MemoryPlatform() : files_(std::make_shared<MemoryFiles>()) {
  platform::Platform installed;
  // The same MemoryFiles object is shared with the installed platform, so files() sees what the
  // code under test wrote.
  installed.files = files_;
  scope_ = std::make_unique<platform::ScopedPlatform>(installed);
}

// ---- MemorySettings --------------------------------------------------------------------------

void MemorySettings::exchangeInt(std::u16string_view key, std::int32_t& value, std::int32_t defaultValue) {
  const std::u16string name(key);
  if (writing) {
    // Writing stores decimal text and appends the key to order, once per write, duplicates
    // included.
    values[name] = fromAscii(std::to_string(value));
    order.push_back(name);
    return;
  }
  const auto found = values.find(name);
  if (found == values.end()) {
    value = defaultValue;
    return;
  }
  // std::stol throws on text that is not a number.
  value = static_cast<std::int32_t>(std::stol(toUtf8(found->second)));
}

bool MemorySettings::exchangeBytes(std::u16string_view key, std::uint8_t* bytes, std::size_t count) {
  const std::u16string name(key);
  if (writing) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      // Each byte becomes two upper-case hex digits, spaced apart; {0x0A, 0xFF} is written as "0A
      // FF".
      text += digits[bytes[i] >> 4];
      text += digits[bytes[i] & 0xF];
    }
    values[name] = fromAscii(text);
    order.push_back(name);
    return true;
  }
  const auto found = values.find(name);
  // A missing or empty value reports false and leaves the bytes untouched.
  if (found == values.end() || found->second.empty()) return false;
  const std::string text = toUtf8(found->second);
  std::size_t filled = 0;
  for (std::size_t i = 0; i < text.size() && filled < count;) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // A lone trailing digit ends the parse.
    if (i + 1 >= text.size()) break;
    bytes[filled++] = static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16));
    i += 2;
  }
  // True even when fewer than count bytes were read: "0A FF" with count 4 fills 10 and 255,
  // leaving two bytes unchanged.
  return true;
}

void MemorySettings::exchangeText(std::u16string_view key, std::u16string& text, std::u16string_view defaultText,
                                  std::size_t) {
  const std::u16string name(key);
  if (writing) {
    values[name] = text;
    order.push_back(name);
    return;
  }
  const auto found = values.find(name);
  // The capacity argument is ignored here, and a missing key gives the default text.
  text = found == values.end() ? std::u16string(defaultText) : found->second;
}

std::string utf8(std::u16string_view text) { return toUtf8(text); }

std::string utf16le(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    // Low byte first, then high byte, with no byte-order mark; u"A" gives 'A' followed by a zero
    // byte.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace korvane::listview::testing
