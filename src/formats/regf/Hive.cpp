/*
 * Opens a hive in place and reads keys and values from their cells on demand. Hive::open checks
 * the base block and bounds the hive bins, then builds Cells over them; Key and Value copy the
 * small HiveCells and decode their node or value record whenever Key::at or forEachValueCell
 * reaches a cell. Sub-key lists are read through appendSubkeyCells, and walkKeys drives a
 * depth-first traversal over cell offsets, guarded by an ancestor list, a depth limit and a byte
 * budget.
 */
#include "formats/regf/Hive.h"

#include <algorithm>

#include "base/StringOps.h"
#include "formats/regf/SubkeyList.h"

namespace korvane::formats::regf {
namespace {

// At this depth walkKeys does not read a key's sub-keys, so the key is visited as a leaf.
constexpr std::size_t maxWalkDepth = 512;
// The smallest key node cell: the size field, 76 bytes of fields, padding to 8.
constexpr std::size_t smallestKeyCell = 80;

}  // namespace

const char* describe(HiveError error) {
  switch (error) {
    case HiveError::TooSmall:
      return "too small to be a registry hive";
    case HiveError::NotAHive:
      return "not a registry hive (no regf signature)";
    case HiveError::TransactionLog:
      return "a registry transaction log, not a hive";
    case HiveError::UnsupportedVersion:
      return "unsupported registry hive version";
    case HiveError::BadRootKey:
      return "the hive's root key is damaged";
  }
  // Reached only for a value outside the enumerators, since the switch has no default.
  return "unreadable registry hive";
}

std::optional<Hive> Hive::open(Bytes bytes, HiveError* error) {
  auto fail = [&](HiveError why) -> std::optional<Hive> {
    if (error) *error = why;
    return std::nullopt;
  };
  const ByteView view(bytes);
  const auto base = readBaseBlock(view);
  // readBaseBlock fails either for fewer than 512 bytes or for a missing signature; the size tells
  // which.
  if (!base) return fail(view.size() < logBaseBlockSize ? HiveError::TooSmall : HiveError::NotAHive);
  if (base->fileType != file_type::primary) return fail(HiveError::TransactionLog);
  if (base->majorVersion != 1 || base->minorVersion < 3 || base->minorVersion > 6)
    return fail(HiveError::UnsupportedVersion);
  // A file holding only the base block has no hive bins, so it counts as too small even though the
  // base block was read.
  if (view.size() <= baseBlockSize) return fail(HiveError::TooSmall);

  // A base block whose checksum fails cannot be trusted for the size of the hive bins; the
  // file's own size bounds them either way.
  std::size_t binsSize = view.size() - baseBlockSize;
  // Example: a 1 MiB file leaves at most 1044480 bytes of bins; a valid checksum with hiveBinsSize
  // 0x1000 narrows them to 4096.
  if (base->checksumValid) binsSize = std::min<std::size_t>(binsSize, base->hiveBinsSize);
  Hive hive;
  hive.base_ = *base;
  hive.hive_.cells = Cells(*view.sub(baseBlockSize, binsSize));
  hive.hive_.minorVersion = base->minorVersion;
  // The root must decode as a key node, which lets root() dereference keyAt without a check.
  if (!hive.keyAt(base->rootCell)) return fail(HiveError::BadRootKey);
  return hive;
}

std::optional<Key> Hive::keyAt(std::uint32_t cell) const { return Key::at(hive_, cell); }

std::optional<Key> Key::keyAt(std::uint32_t cell) const { return at(hive_, cell); }

std::optional<Key> Key::at(const HiveCells& hive, std::uint32_t cell) {
  const auto data = hive.cells.cell(cell);
  if (!data) return std::nullopt;
  const auto node = readKeyNode(*data);
  if (!node) return std::nullopt;
  return Key(hive, cell, *node);
}

std::u16string Key::className() const {
  // classNameLength is in bytes, and the class name is always decoded as UTF-16LE, never one byte
  // per character.
  if (nk_.classNameLength == 0) return {};
  const auto cell = hive_.cells.cell(nk_.className);
  if (!cell) return {};
  // A length longer than the cell's data makes sub fail, giving an empty class name rather than a
  // partial one.
  const auto bytes = cell->sub(0, nk_.classNameLength);
  if (!bytes) return {};
  return decodeName(*bytes, false);
}

std::vector<std::uint32_t> Key::subkeyCells() const {
  std::vector<std::uint32_t> cells;
  if (nk_.subkeyCount == 0) return cells;
  appendSubkeyCells(hive_.cells, nk_.subkeyList, nk_.subkeyCount, cells);
  return cells;
}

std::vector<Key> Key::subkeys() const {
  std::vector<Key> keys;
  const std::vector<std::uint32_t> cells = subkeyCells();
  keys.reserve(cells.size());
  for (const std::uint32_t cell : cells)
    if (auto key = keyAt(cell)) keys.push_back(*key);
  return keys;
}

std::optional<Key> Key::subkey(std::u16string_view name) const {
  for (const std::uint32_t cell : subkeyCells()) {
    auto key = keyAt(cell);
    // The first match in stored order wins; each candidate is decoded before its name is compared.
    if (key && key->nameEqualsNoCase(name)) return key;
  }
  return std::nullopt;
}

std::optional<Key> Key::openPath(std::u16string_view path) const {
  std::optional<Key> key = *this;
  std::u16string_view component;
  while (key && nextPathComponent(path, component)) key = key->subkey(component);
  return key;
}

template <typename Visit>
void Key::forEachValueCell(Visit&& visit) const {
  if (nk_.valueCount == 0) return;
  const auto list = hive_.cells.cell(nk_.valueList);
  if (!list) return;
  // The count is bounded by the entries the list cell holds: a valueCount of 10 with a 24-byte
  // list cell reads only 6 entries.
  const std::size_t count = std::min<std::size_t>(nk_.valueCount, list->size() / 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t cell = *list->u32(i * 4);
    const auto data = hive_.cells.cell(cell);
    if (!data) continue;
    const auto vk = readKeyValue(*data);
    // A false from visit ends the scan early.
    if (vk && !visit(Value(hive_, cell, *vk))) return;
  }
}

std::vector<Value> Key::values() const {
  std::vector<Value> values;
  forEachValueCell([&](const Value& value) {
    values.push_back(value);
    return true;
  });
  return values;
}

std::optional<Value> Key::value(std::u16string_view name) const {
  std::optional<Value> found;
  forEachValueCell([&](const Value& value) {
    if (value.nameEqualsNoCase(name)) found = value;
    // Returning false once a value is found stops at the first value of that name.
    return !found;
  });
  return found;
}

void walkKeys(const Key& root, const std::function<bool(const Key& key, std::u16string_view path)>& visit) {
  struct Level {
    std::vector<std::uint32_t> children;  // cells; a key is decoded when its turn comes
    std::size_t next = 0;
    std::size_t pathLength = 0;  // the parent's path length
  };
  // Every key node, sub-key list entry and value list entry of a sound hive has cells of its
  // own, so the walk never reads more of them than the hive has bytes for; a damaged hive whose
  // lists share cells stops there instead of going on for ever.
  const Cells& cells = root.hive().cells;
  // The budget is in bytes: the hive bins size plus 4096 bytes of slack.
  std::size_t budget = cells.size() + 4096;
  // Each visited key costs the smallest key cell plus 4 bytes per value entry and sub-key entry; a
  // key with 3 values and 2 sub-keys costs 80 + 4 * 5 = 100.
  auto charge = [&](const Key& key, std::size_t subkeys) {
    std::size_t values = 0;
    if (key.record().valueCount != 0)
      if (const auto list = cells.cell(key.record().valueList))
        values = std::min<std::size_t>(key.record().valueCount, list->size() / 4);
    const std::size_t cost = smallestKeyCell + 4 * (values + subkeys);
    if (cost > budget) return false;
    budget -= cost;
    return true;
  };

  std::u16string path;
  // Holds the cells from the root down to the parent of the current level, one per stack entry,
  // popped together with it.
  std::vector<std::uint32_t> ancestors{root.cell()};
  std::vector<Level> stack;
  stack.push_back({root.subkeyCells(), 0, 0});
  // The root is charged and visited before any sub-key; a false from either ends the walk.
  if (!charge(root, stack.back().children.size()) || !visit(root, path)) return;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.children.size()) {
      stack.pop_back();
      ancestors.pop_back();
      continue;
    }
    const std::uint32_t cell = level.children[level.next++];
    const std::size_t pathLength = level.pathLength;
    // A cell already on the current path would loop, so it is skipped; the same cell under another
    // parent is still visited, and the budget bounds that case.
    if (std::find(ancestors.begin(), ancestors.end(), cell) != ancestors.end()) continue;
    const auto key = root.keyAt(cell);
    if (!key) continue;
    // The path string is shared by all levels, so it is cut back to the parent's length before the
    // name is appended.
    path.resize(pathLength);
    if (!path.empty()) path += u'\\';
    path += key->name();
    std::vector<std::uint32_t> children;
    if (stack.size() < maxWalkDepth) children = key->subkeyCells();
    if (!charge(*key, children.size()) || !visit(*key, path)) return;
    // A key without children pushes no level, which keeps stack and ancestors the same length.
    if (children.empty()) continue;
    stack.push_back({std::move(children), 0, path.size()});
    ancestors.push_back(cell);
  }
}

}  // namespace korvane::formats::regf
