/*
 * Turns an in-memory tree of keys and values into a registry hive image: a 4096-byte base block
 * followed by hive bins. HiveWriter::Key collects names, values, last-write times and class names,
 * and build() hands the tree to an anonymous Builder. Builder first allocates the one shared
 * security cell, then writes key nodes depth-first through BinLayout, which packs cells into
 * 4096-aligned bins and keeps the rest of the current bin a single free cell. Every offset a cell
 * stores is a position in BinLayout's buffer, so it counts from the first bin. finish() must come
 * last: it fills in the security cell's key count and builds the base block and its XOR checksum
 * before appending the bins.
 */
#include "testlib/writers/HiveWriter.h"

#include <algorithm>

namespace korvane::testing {
namespace {

// Written wherever a cell reference is absent (the root's parent, no class, no values, no
// sub-keys), and held by Builder::security_ until security() runs.
constexpr std::uint32_t nil = 0xFFFFFFFFu;
constexpr std::size_t binAlignment = 4096;
constexpr std::size_t binHeaderSize = 32;
// A split value's data goes into chunks of at most this many bytes. One such chunk becomes a
// 16352-byte cell (16344 + 4, rounded to 8), and with the 32-byte bin header that is exactly 16384
// bytes, four pages.
constexpr std::size_t bigDataSegment = 16344;

// Folds only ASCII a-z, so other characters compare and hash by their raw code.
char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// True for an empty name too, since all_of over nothing holds.
bool fitsOneByte(std::u16string_view name) {
  return std::all_of(name.begin(), name.end(), [](char16_t c) { return c <= 0xFF; });
}

// A name as Windows stores it: one byte per character when it can, UTF-16LE otherwise.
std::vector<std::uint8_t> storedName(std::u16string_view name) {
  std::vector<std::uint8_t> bytes;
  // A single character above 0xFF makes every character of the name take two bytes.
  const bool compressed = fitsOneByte(name);
  for (const char16_t c : name) {
    bytes.push_back(static_cast<std::uint8_t>(c));
    // For example, u"Run" gives 3 bytes, but a name holding U+0101 gives 2 bytes per character.
    if (!compressed) bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// A case-insensitive order for ASCII letters only; a name that is a prefix of another sorts first,
// e.g. "Run" before "RunOnce".
bool lessUpper(std::u16string_view a, std::u16string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

// The cells of the hive bins, laid into bins as Windows does: a cell never crosses a bin's
// end, and the rest of a bin is one free cell.
class BinLayout {
 public:
  explicit BinLayout(std::uint64_t firstBinTime) : firstBinTime_(firstBinTime) {}

  // A new allocated cell with room for `size` bytes of data; its offset.
  std::uint32_t allocate(std::size_t size) {
    // Adds the 4-byte size header to the data and rounds up to 8: 40 bytes of data give a 48-byte
    // cell, and 0 bytes still give 8.
    const std::size_t cellSize = (size + 4 + 7) / 8 * 8;
    // used_ never passes binEnd_, so the subtraction cannot wrap. When the cell does not fit,
    // whatever is left of the old bin stays the free cell that closeFree already marked there.
    if (bytes_.empty() || binEnd_ - used_ < cellSize) openBin(cellSize);
    const std::size_t offset = used_;
    // An allocated cell stores its size negated (48 becomes 0xFFFFFFD0); closeFree marks free
    // space with a positive size.
    put32(offset, static_cast<std::uint32_t>(-static_cast<std::int32_t>(cellSize)));
    used_ += cellSize;
    // Moves the free-cell header past the new cell. A cell that ends exactly at the bin's end
    // leaves no free cell to mark.
    closeFree();
    return static_cast<std::uint32_t>(offset);
  }
  // Writes into the data of a cell (`at` counts from the start of its data).
  void write(std::uint32_t cell, std::size_t at, const std::vector<std::uint8_t>& data) {
    // The data must fit in the room the cell was allocated with; nothing here checks it.
    std::copy(data.begin(), data.end(), bytes_.begin() + cell + 4 + at);
  }
  void put16(std::size_t offset, std::uint16_t v) { testing::put16(bytes_, offset, v); }
  void put32(std::size_t offset, std::uint32_t v) { testing::put32(bytes_, offset, v); }
  void put64(std::size_t offset, std::uint64_t v) { testing::put64(bytes_, offset, v); }
  // Field writers addressed from the start of a cell's data.
  void data16(std::uint32_t cell, std::size_t at, std::uint16_t v) { put16(cell + 4 + at, v); }
  void data32(std::uint32_t cell, std::size_t at, std::uint32_t v) { put32(cell + 4 + at, v); }
  void data64(std::uint32_t cell, std::size_t at, std::uint64_t v) { put64(cell + 4 + at, v); }
  void ascii(std::uint32_t cell, std::size_t at, const char* text) {
    // Copies the text without its terminating NUL.
    for (std::size_t i = 0; text[i]; ++i) bytes_[cell + 4 + at + i] = static_cast<std::uint8_t>(text[i]);
  }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  void openBin(std::size_t cellSize) {
    const std::size_t start = bytes_.size();
    // Rounds the header plus the cell up to whole pages: a 48-byte cell opens a 4096-byte bin, and
    // a larger cell gets a bin as big as it needs.
    const std::size_t size = (binHeaderSize + cellSize + binAlignment - 1) / binAlignment * binAlignment;
    bytes_.resize(start + size, 0);
    std::copy_n("hbin", 4, bytes_.begin() + start);
    // Each bin records its own offset from the first bin and its size. Only the first bin (start
    // 0) carries the time.
    put32(start + 4, static_cast<std::uint32_t>(start));
    put32(start + 8, static_cast<std::uint32_t>(size));
    if (start == 0) put64(start + 20, firstBinTime_);
    // Cells start right after the 32-byte bin header.
    used_ = start + binHeaderSize;
    binEnd_ = start + size;
    closeFree();
  }
  // The space left in the current bin is one free cell.
  void closeFree() {
    if (binEnd_ > used_) put32(used_, static_cast<std::uint32_t>(binEnd_ - used_));
  }

  std::uint64_t firstBinTime_;
  std::vector<std::uint8_t> bytes_;
  // used_ is the next unallocated byte and binEnd_ the end of the current bin; both are absolute
  // offsets into bytes_.
  std::size_t used_ = 0;
  std::size_t binEnd_ = 0;
};

class Builder {
 public:
  // options_ is held by reference, so the options must outlive the builder; build() passes its own
  // member. keyCells may be null.
  Builder(const HiveWriter::Options& options, std::map<std::u16string, std::uint32_t>* keyCells)
      : options_(options), bins_(options.baseBlockTime), keyCells_(keyCells) {}

  std::uint32_t security() {
    // One shared security cell: a self-relative descriptor with nothing in it.
    security_ = bins_.allocate(20 + 20);
    bins_.ascii(security_, 0, "sk");
    // Both list links point back at the cell itself, because it is the only security cell.
    bins_.data32(security_, 4, security_);
    bins_.data32(security_, 8, security_);
    // The descriptor's length in bytes. The field at 12 is left for finish(), which writes the
    // number of keys.
    bins_.data32(security_, 16, 20);
    bins_.write(security_, 20, {1, 0, 0x04, 0x80});
    return security_;
  }

  // Recurses depth-first and returns the node's offset. The node is allocated before its class,
  // values and children, so a parent's cell always comes before the cells of its descendants. The
  // three callbacks supply sub-keys, values, and the (time, class name) pair.
  std::uint32_t key(const HiveWriter::Key& key, std::uint32_t parent, bool isRoot, const std::u16string& path,
                    const auto& subkeysOf, const auto& valuesOf, const auto& detailsOf) {
    const auto name = storedName(key.name());
    // The node has 76 bytes of fixed fields, followed by the stored name.
    const std::uint32_t nk = bins_.allocate(76 + name.size());
    ++keys_;
    if (keyCells_) (*keyCells_)[path] = nk;
    const auto [lastWritten, className] = detailsOf(key);
    // The 0x0020 bit is set exactly when storedName writes one byte per character, so the flag and
    // the name's encoding always agree. The root also gets bits 0x0004 and 0x0008.
    std::uint16_t flags = fitsOneByte(key.name()) ? 0x0020 : 0;
    if (isRoot) flags |= 0x0004 | 0x0008;
    bins_.ascii(nk, 0, "nk");
    bins_.data16(nk, 2, flags);
    bins_.data64(nk, 4, lastWritten);
    bins_.data32(nk, 16, parent);
    bins_.data32(nk, 32, nil);
    // security() must have run first, or every node would store nil here.
    bins_.data32(nk, 44, security_);
    // The name length is in stored bytes, not characters.
    bins_.data16(nk, 72, static_cast<std::uint16_t>(name.size()));
    bins_.write(nk, 76, name);

    // Stays nil unless a class name follows. The class length at 74 is in bytes.
    bins_.data32(nk, 48, nil);
    if (!className.empty()) {
      // A class name is always UTF-16LE, even when it would fit in one byte per character.
      const auto bytes = storedClass(className);
      const std::uint32_t cell = bins_.allocate(bytes.size());
      bins_.write(cell, 0, bytes);
      bins_.data32(nk, 48, cell);
      bins_.data16(nk, 74, static_cast<std::uint16_t>(bytes.size()));
    }

    // Values are written before sub-keys, so a key's value cells come before its children's cells.
    const auto& values = valuesOf(key);
    std::vector<std::uint32_t> valueCells;
    std::uint32_t largestValueName = 0, largestData = 0;
    for (const auto& value : values) {
      valueCells.push_back(this->value(value.name, value.type, value.data));
      // Counts two bytes per character even when the name is stored compressed: "Count" gives 10.
      largestValueName = std::max<std::uint32_t>(largestValueName, static_cast<std::uint32_t>(value.name.size() * 2));
      largestData = std::max<std::uint32_t>(largestData, static_cast<std::uint32_t>(value.data.size()));
    }
    bins_.data32(nk, 36, static_cast<std::uint32_t>(valueCells.size()));
    bins_.data32(nk, 40, nil);
    if (!valueCells.empty()) {
      // The value list is allocated only when there are values; with none, the count is 0 and the
      // list stays nil.
      const std::uint32_t list = bins_.allocate(valueCells.size() * 4);
      for (std::size_t i = 0; i < valueCells.size(); ++i) bins_.data32(list, i * 4, valueCells[i]);
      bins_.data32(nk, 40, list);
    }
    bins_.data32(nk, 60, largestValueName);
    bins_.data32(nk, 64, largestData);

    std::vector<const HiveWriter::Key*> children = subkeysOf(key);
    // The stable sort keeps insertion order for names that differ only in ASCII case, such as "a"
    // and "A".
    if (options_.sortSubkeys)
      std::stable_sort(children.begin(), children.end(),
                       [](const auto* a, const auto* b) { return lessUpper(a->name(), b->name()); });
    std::vector<std::pair<std::uint32_t, std::u16string>> childCells;
    std::uint32_t largestSubkeyName = 0;
    for (const auto* child : children) {
      // The root's path is empty, so its children's paths are their bare names, and deeper paths
      // join with a backslash, e.g. "Software\\Microsoft".
      const std::u16string childPath = path.empty() ? child->name() : path + u"\\" + child->name();
      childCells.emplace_back(this->key(*child, nk, false, childPath, subkeysOf, valuesOf, detailsOf), child->name());
      largestSubkeyName = std::max<std::uint32_t>(largestSubkeyName, static_cast<std::uint32_t>(child->name().size() * 2));
    }
    bins_.data32(nk, 20, static_cast<std::uint32_t>(childCells.size()));
    // The sub-key list is built only after every child exists, because it stores their offsets; it
    // therefore follows all descendant cells.
    bins_.data32(nk, 28, childCells.empty() ? nil : subkeyList(childCells));
    bins_.data32(nk, 52, largestSubkeyName);
    return nk;
  }

  // Needs security() to have run and rootCell to come from key(). The base block is one 4096-byte
  // page, with the bins appended after it.
  std::vector<std::uint8_t> finish(std::uint32_t rootCell) {
    bins_.data32(security_, 12, keys_);
    const auto& bins = bins_.bytes();
    std::vector<std::uint8_t> file(4096, 0);
    const auto put32 = [&](std::size_t offset, std::uint32_t v) { testing::put32(file, offset, v); };
    std::copy_n("regf", 4, file.begin());
    put32(4, 1);
    put32(8, 1);
    put64(file, 12, options_.baseBlockTime);
    put32(20, 1);
    put32(24, options_.minorVersion);
    put32(28, 0);
    put32(32, 1);
    // The root node's offset counts from the first bin, like every cell reference.
    put32(36, rootCell);
    // The total length of all bins, without the base block.
    put32(40, static_cast<std::uint32_t>(bins.size()));
    put32(44, 1);
    // Writes at most 31 characters of the file name, UTF-16LE, from offset 48; a longer name is
    // cut off.
    for (std::size_t i = 0; i < options_.fileName.size() && i < 31; ++i) {
      file[48 + 2 * i] = static_cast<std::uint8_t>(options_.fileName[i]);
      file[49 + 2 * i] = static_cast<std::uint8_t>(options_.fileName[i] >> 8);
    }
    std::uint32_t sum = 0;
    // XORs the 127 little-endian 32-bit words in bytes 0 to 507, which leaves out the checksum
    // field itself.
    for (std::size_t i = 0; i < 508; i += 4)
      sum ^= static_cast<std::uint32_t>(file[i] | (file[i + 1] << 8) | (file[i + 2] << 16)) |
             (static_cast<std::uint32_t>(file[i + 3]) << 24);
    // The two results 0 and 0xFFFFFFFF are replaced by 1 and 0xFFFFFFFE.
    if (sum == 0) sum = 1;
    if (sum == 0xFFFFFFFFu) sum = 0xFFFFFFFEu;
    put32(508, sum);
    // Because the bins follow the base block, a cell's position in the file is its offset plus
    // 4096.
    file.insert(file.end(), bins.begin(), bins.end());
    return file;
  }

 private:
  static std::vector<std::uint8_t> storedClass(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t c : text) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
  }

  std::uint32_t value(std::u16string_view name, std::uint32_t type, const std::vector<std::uint8_t>& data) {
    const auto stored = storedName(name);
    // The value record has 20 bytes of fixed fields, followed by the stored name.
    const std::uint32_t vk = bins_.allocate(20 + stored.size());
    bins_.ascii(vk, 0, "vk");
    bins_.data16(vk, 2, static_cast<std::uint16_t>(stored.size()));
    bins_.data32(vk, 12, type);
    // The compressed-name flag is set only for a non-empty name that fits in one byte per
    // character; the default (empty) name gets 0 and a length of 0.
    bins_.data16(vk, 16, fitsOneByte(name) && !name.empty() ? 1 : 0);
    bins_.write(vk, 20, stored);
    const auto size = static_cast<std::uint32_t>(data.size());
    // Data of up to 4 bytes goes in the data-offset field itself, and the top bit of the size
    // marks this: a 4-byte dword stores a size of 0x80000004.
    if (size <= 4) {
      bins_.data32(vk, 4, size | 0x80000000u);
      // Zeroing the field first leaves any unused bytes 0 when the data is shorter than 4 bytes.
      bins_.data32(vk, 8, 0);
      bins_.write(vk, 8, data);
      return vk;
    }
    bins_.data32(vk, 4, size);
    // For example, 40000 bytes on version 4 or later become segments of 16344, 16344 and 7312
    // bytes, a 12-byte list of their offsets, and a "db" record with count 3.
    if (size > bigDataSegment && options_.minorVersion >= 4) {
      std::vector<std::uint32_t> segments;
      for (std::size_t at = 0; at < data.size(); at += bigDataSegment) {
        const std::size_t chunk = std::min(bigDataSegment, data.size() - at);
        const std::uint32_t cell = bins_.allocate(chunk);
        bins_.write(cell, 0, std::vector<std::uint8_t>(data.begin() + at, data.begin() + at + chunk));
        segments.push_back(cell);
      }
      const std::uint32_t list = bins_.allocate(segments.size() * 4);
      for (std::size_t i = 0; i < segments.size(); ++i) bins_.data32(list, i * 4, segments[i]);
      const std::uint32_t record = bins_.allocate(8);
      bins_.ascii(record, 0, "db");
      bins_.data16(record, 2, static_cast<std::uint16_t>(segments.size()));
      bins_.data32(record, 4, list);
      // The value points at the "db" record, not at the data, and the record points at the segment
      // list.
      bins_.data32(vk, 8, record);
      return vk;
    }
    // One cell holds all the data; openBin sizes a new bin to fit when the cell is larger than a
    // page.
    const std::uint32_t cell = bins_.allocate(data.size());
    bins_.write(cell, 0, data);
    bins_.data32(vk, 8, cell);
    return vk;
  }

  // Writes entries[begin, end) into one leaf cell and returns its offset.
  std::uint32_t leaf(const std::vector<std::pair<std::uint32_t, std::u16string>>& entries, std::size_t begin,
                     std::size_t end) {
    const bool index = options_.list == HiveWriter::SubkeyList::IndexLeaf;
    // An "li" entry is just the node offset; "lf" and "lh" entries add 4 bytes derived from the
    // name.
    const std::size_t entrySize = index ? 4 : 8;
    const std::uint32_t cell = bins_.allocate(4 + (end - begin) * entrySize);
    bins_.ascii(cell, 0, index ? "li" : options_.list == HiveWriter::SubkeyList::FastLeaf ? "lf" : "lh");
    bins_.data16(cell, 2, static_cast<std::uint16_t>(end - begin));
    for (std::size_t i = begin; i < end; ++i) {
      const std::size_t at = 4 + (i - begin) * entrySize;
      bins_.data32(cell, at, entries[i].first);
      if (index) continue;
      const std::u16string& name = entries[i].second;
      std::uint32_t extra = 0;
      if (options_.list == HiveWriter::SubkeyList::HashLeaf) {
        // Multiplies by 37 and adds each upper-cased character, wrapping modulo 2^32: "AB" gives
        // 65 * 37 + 66 = 2471.
        for (const char16_t c : name) extra = extra * 37 + upper(c);
      } else if (std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x80; })) {
        // For example, "Run" gives 0x52 | 0x75 << 8 | 0x6E << 16 = 0x006E7552.
        for (std::size_t k = 0; k < 4 && k < name.size(); ++k) extra |= static_cast<std::uint32_t>(name[k]) << (8 * k);
      }
      bins_.data32(cell, at + 4, extra);
    }
    return cell;
  }

  std::uint32_t subkeyList(const std::vector<std::pair<std::uint32_t, std::u16string>>& entries) {
    // Raising 0 to 1 keeps the loop below advancing, at one entry per leaf.
    const std::size_t perLeaf = std::max<std::size_t>(1, options_.maxLeafEntries);
    if (entries.size() <= perLeaf) return leaf(entries, 0, entries.size());
    std::vector<std::uint32_t> leaves;
    // For example, 2500 entries with 1012 per leaf give leaves of 1012, 1012 and 476 entries, each
    // of the chosen leaf type.
    for (std::size_t begin = 0; begin < entries.size(); begin += perLeaf)
      leaves.push_back(leaf(entries, begin, std::min(entries.size(), begin + perLeaf)));
    // The "ri" cell is allocated after its leaves, since it stores their offsets.
    const std::uint32_t root = bins_.allocate(4 + leaves.size() * 4);
    bins_.ascii(root, 0, "ri");
    bins_.data16(root, 2, static_cast<std::uint16_t>(leaves.size()));
    for (std::size_t i = 0; i < leaves.size(); ++i) bins_.data32(root, 4 + i * 4, leaves[i]);
    return root;
  }

  const HiveWriter::Options& options_;
  BinLayout bins_;
  std::map<std::u16string, std::uint32_t>* keyCells_;
  std::uint32_t security_ = nil;
  // Counts node cells; finish() writes it into the security cell that every node references.
  std::uint32_t keys_ = 0;
};

}  // namespace

std::vector<std::uint8_t> utf16Bytes(std::u16string_view text) { return ByteWriter().utf16(text, true).take(); }

// Walks the backslash-separated names from this key, adding any child that is missing. Empty
// segments are skipped, so leading, trailing or doubled backslashes do nothing, and an empty path
// returns this key. Names match exactly, so "Run" and "RUN" become two keys.
HiveWriter::Key& HiveWriter::Key::key(std::u16string_view path) {
  Key* key = this;
  while (!path.empty()) {
    const std::size_t end = std::min(path.find(u'\\'), path.size());
    const std::u16string_view name = path.substr(0, end);
    // Taking the min drops the separator, or empties the view after the last name when no
    // separator follows it.
    path.remove_prefix(std::min(end + 1, path.size()));
    if (name.empty()) continue;
    auto found = std::find_if(key->subkeys_.begin(), key->subkeys_.end(),
                              [&](const auto& sub) { return sub->name_ == name; });
    if (found == key->subkeys_.end()) {
      // New children are appended, which is the order kept when sortSubkeys is false.
      key->subkeys_.push_back(std::unique_ptr<Key>(new Key(std::u16string(name))));
      found = key->subkeys_.end() - 1;
    }
    key = found->get();
  }
  return *key;
}

HiveWriter::Key& HiveWriter::Key::lastWritten(std::uint64_t fileTime) {
  lastWritten_ = fileTime;
  return *this;
}

HiveWriter::Key& HiveWriter::Key::className(std::u16string_view text) {
  className_ = text;
  return *this;
}

HiveWriter::Key& HiveWriter::Key::value(std::u16string_view name, std::uint32_t type, std::vector<std::uint8_t> data) {
  // Matches names case-sensitively; a replaced value keeps its place in the list.
  auto found = std::find_if(values_.begin(), values_.end(), [&](const Value& v) { return v.name == name; });
  if (found == values_.end()) {
    values_.push_back({std::u16string(name), type, std::move(data)});
  } else {
    found->type = type;
    found->data = std::move(data);
  }
  return *this;
}

HiveWriter::Key& HiveWriter::Key::string(std::u16string_view name, std::u16string_view text, std::uint32_t type) {
  return value(name, type, utf16Bytes(text));
}

HiveWriter::Key& HiveWriter::Key::multiString(std::u16string_view name, const std::vector<std::u16string>& texts) {
  ByteWriter data;
  // Each string carries its own NUL, then one more zero u16 ends the list; an empty list gives
  // just those two bytes. Type 7 is REG_MULTI_SZ.
  for (const auto& text : texts) data.utf16(text, true);
  return value(name, 7, data.u16(0).take());
}

HiveWriter::Key& HiveWriter::Key::dword(std::u16string_view name, std::uint32_t number) {
  // Type 4 is REG_DWORD; qword below uses type 11, REG_QWORD.
  return value(name, 4, ByteWriter().u32(number).take());
}

HiveWriter::Key& HiveWriter::Key::qword(std::u16string_view name, std::uint64_t number) {
  return value(name, 11, ByteWriter().u64(number).take());
}

HiveWriter::HiveWriter() : HiveWriter(Options{}) {}

HiveWriter::HiveWriter(Options options)
    : options_(std::move(options)), root_(std::unique_ptr<Key>(new Key(options_.rootName))) {}

// Each call uses a fresh Builder, so build() can run repeatedly on the same tree.
std::vector<std::uint8_t> HiveWriter::build(std::map<std::u16string, std::uint32_t>* keyCells) const {
  Builder builder(options_, keyCells);
  builder.security();
  auto subkeysOf = [](const Key& key) {
    std::vector<const Key*> children;
    for (const auto& sub : key.subkeys_) children.push_back(sub.get());
    return children;
  };
  auto valuesOf = [](const Key& key) -> const std::vector<Key::Value>& { return key.values_; };
  auto detailsOf = [](const Key& key) { return std::pair{key.lastWritten_, key.className_}; };
  // The root gets nil as its parent and the empty path, which is its key in keyCells.
  const std::uint32_t root = builder.key(*root_, nil, true, u"", subkeysOf, valuesOf, detailsOf);
  return builder.finish(root);
}

std::vector<std::uint8_t> timeFieldsRule(std::uint16_t month, std::uint16_t nth, std::uint16_t hour,
                                         std::uint16_t weekday) {
  ByteWriter bytes;
  // Writes eight 16-bit fields, 16 bytes in all; the year, minute, second and millisecond fields
  // are written as 0.
  for (const std::uint16_t field : {std::uint16_t{0}, month, nth, hour, std::uint16_t{0}, std::uint16_t{0},
                                    std::uint16_t{0}, weekday})
    bytes.u16(field);
  return bytes.take();
}

}  // namespace korvane::testing
