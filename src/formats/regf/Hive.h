#pragma once
// A registry hive file read in place: keys opened by path or enumerated in stored order,
// values read by name or index. Nothing is copied or indexed up front; each key and value is
// decoded from its cell when asked for, and a damaged cell loses only that key or value.
//
//   auto hive = regf::Hive::open(bytes);            // bytes must outlive every Key and Value
//   auto key = hive->root().openPath(u"Software\\Microsoft");
//   for (const regf::Key& sub : key->subkeys()) ...
//   if (auto v = key->value(u"Version")) v->data(scratch);

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"
#include "formats/common/ByteView.h"
#include "formats/regf/BaseBlock.h"
#include "formats/regf/Cells.h"
#include "formats/regf/KeyNode.h"
#include "formats/regf/KeyValue.h"

namespace korvane::formats::regf {

enum class HiveError { TooSmall, NotAHive, TransactionLog, UnsupportedVersion, BadRootKey };
// One line of English for an error ("not a registry hive (no regf signature)").
const char* describe(HiveError error);

// What a key or value needs of its hive: the cells and the writer's minor version.
struct HiveCells {
  Cells cells;
  std::uint32_t minorVersion = 0;
};

class Value {
 public:
  // The name; empty for the key's default value.
  std::u16string name() const { return decodeName(vk_.name, vk_.compressedName()); }
  bool nameEqualsNoCase(std::u16string_view text) const {
    return regf::nameEqualsNoCase(vk_.name, vk_.compressedName(), text);
  }
  std::uint32_t type() const { return vk_.type; }
  // The size the value declares, in bytes.
  std::uint32_t dataSize() const { return vk_.dataSize(); }
  // The data, dataSize() bytes: a view into the hive, or into `scratch` for big data.
  // Nothing when the cells holding it are damaged.
  std::optional<ByteView> data(std::vector<std::uint8_t>& scratch) const {
    return readValueData(hive_.cells, vk_, hive_.minorVersion, scratch);
  }
  // True when data() would succeed.
  bool dataIntact() const { return valueDataIntact(hive_.cells, vk_, hive_.minorVersion); }
  std::uint32_t cell() const { return cell_; }
  const KeyValue& record() const { return vk_; }

 private:
  friend class Key;
  Value(HiveCells hive, std::uint32_t cell, KeyValue vk) : hive_(hive), cell_(cell), vk_(vk) {}
  HiveCells hive_;
  std::uint32_t cell_;
  KeyValue vk_;
};

class Key {
 public:
  std::u16string name() const { return nk_.nameText(); }
  bool nameEqualsNoCase(std::u16string_view text) const { return nk_.nameEqualsNoCase(text); }
  FileTime lastWritten() const { return nk_.lastWritten; }
  // The class name; empty when the key has none or its cell is damaged.
  std::u16string className() const;
  std::uint32_t cell() const { return cell_; }
  const KeyNode& record() const { return nk_; }
  const HiveCells& hive() const { return hive_; }

  // The sub-keys in stored order, which is the order RegEnumKeyExW gives; entries whose
  // cells are damaged are left out.
  std::vector<Key> subkeys() const;
  // The offsets of the sub-keys' cells, as subkeys() would list them, for callers that keep
  // many keys open (see Hive::keyAt).
  std::vector<std::uint32_t> subkeyCells() const;
  // The sub-key of that name, ASCII letters compared ignoring case.
  std::optional<Key> subkey(std::u16string_view name) const;
  // The key at a backslash-separated path below this one; empty components are skipped and
  // an empty path gives this key.
  std::optional<Key> openPath(std::u16string_view path) const;

  // The key whose node lies at `cell` of the same hive, or nothing when there is none there.
  std::optional<Key> keyAt(std::uint32_t cell) const;

  // The values in stored order; damaged value cells are left out.
  std::vector<Value> values() const;
  // The value of that name (empty for the default value), ASCII letters compared ignoring case.
  std::optional<Value> value(std::u16string_view name) const;

 private:
  friend class Hive;
  Key(HiveCells hive, std::uint32_t cell, KeyNode nk) : hive_(hive), cell_(cell), nk_(nk) {}
  static std::optional<Key> at(const HiveCells& hive, std::uint32_t cell);
  template <typename Visit>
  void forEachValueCell(Visit&& visit) const;
  HiveCells hive_;
  std::uint32_t cell_;
  KeyNode nk_;
};

class Hive {
 public:
  // Reads the hive in `bytes` (a whole primary file, or a recovered image); the bytes are not
  // copied and must outlive the Hive and every Key and Value taken from it.
  static std::optional<Hive> open(Bytes bytes, HiveError* error = nullptr);

  const BaseBlock& baseBlock() const { return base_; }
  // The base block says the last write did not complete (sequence numbers differ or the
  // checksum is wrong): the transaction logs hold newer data.
  bool dirty() const { return !base_.clean(); }
  Key root() const { return *keyAt(base_.rootCell); }
  std::optional<Key> openPath(std::u16string_view path) const { return root().openPath(path); }
  // The key whose node lies at `cell`, or nothing when there is none there.
  std::optional<Key> keyAt(std::uint32_t cell) const;
  const HiveCells& cells() const { return hive_; }

 private:
  Hive() = default;
  BaseBlock base_;
  HiveCells hive_;
};

// Visits `root` and every key below it depth first: a key before its sub-keys, sub-keys in
// stored order, each with its path relative to `root` ("" for `root`, then "A", "A\B", ...).
// A key is not entered again below itself, the walk goes no deeper than 512 levels, and it
// stops once it has met more keys and list entries than the hive has room for, so damaged
// lists that loop or share cells cannot make it run on.
// `visit` returns false to stop the walk.
void walkKeys(const Key& root, const std::function<bool(const Key& key, std::u16string_view path)>& visit);

}  // namespace korvane::formats::regf
