/*
 * Reads value records and their data. locate decides where a value's data lives (empty, inline in
 * the record, in one cell, or split across big data segments) and checks that all of it fits.
 * readValueData then returns a view, or assembles big data into the caller's scratch buffer, and
 * valueDataIntact runs the same check without copying anything.
 */
#include "formats/regf/KeyValue.h"

#include <algorithm>

namespace korvane::formats::regf {
namespace {

constexpr std::size_t nameOffset = 20;

enum class Placement { Empty, Inline, Cell, BigData, Damaged };

struct Location {
  Placement placement = Placement::Damaged;
  ByteView cell;          // the data cell, or the big data record
  ByteView segmentList;   // big data: the segment offsets, as many as needed
};

// Rounds up: a size of one segment plus one byte needs two segments.
std::size_t segmentsNeeded(std::uint32_t size) { return (size + bigDataSegmentSize - 1) / bigDataSegmentSize; }

// Checks a big data record: enough segments, each in an allocated cell big enough.
std::optional<ByteView> bigDataSegments(const Cells& cells, ByteView record, std::uint32_t size) {
  const std::size_t needed = segmentsNeeded(size);
  const auto count = record.u16(2);
  const auto listOffset = record.u32(4);
  // The record holds a 16-bit segment count at offset 2 and the list offset at 4; more segments
  // than needed are accepted.
  if (!count || !listOffset || *count < needed) return std::nullopt;
  const auto list = cells.cell(*listOffset);
  if (!list) return std::nullopt;
  // Only the offsets actually needed must fit in the list cell.
  const auto offsets = list->sub(0, needed * 4);
  if (!offsets) return std::nullopt;
  std::uint32_t remaining = size;
  for (std::size_t i = 0; i < needed; ++i) {
    const auto segment = cells.cell(*offsets->u32(i * 4));
    // Every segment but the last must hold a full segment size; the last needs only the remainder.
    const std::uint32_t chunk = remaining < bigDataSegmentSize ? remaining : bigDataSegmentSize;
    if (!segment || segment->size() < chunk) return std::nullopt;
    remaining -= chunk;
  }
  return offsets;
}

Location locate(const Cells& cells, const KeyValue& value, std::uint32_t minorVersion) {
  const std::uint32_t size = value.dataSize();
  if (value.dataInline()) {
    // Inline data holds at most the 4 bytes of the offset field; a larger size leaves the default
    // placement, Damaged.
    if (size > 4) return {};
    return {size == 0 ? Placement::Empty : Placement::Inline, {}, {}};
  }
  if (size == 0) return {Placement::Empty, {}, {}};
  const auto cell = cells.cell(value.dataOffset);
  if (!cell) return {};
  // Windows writes big data records from version 1.4 on; a record in an older hive is taken
  // only when the cell could not hold the data itself.
  if (size > bigDataSegmentSize && cell->matches(0, "db") && (minorVersion >= 4 || cell->size() < size)) {
    if (const auto segments = bigDataSegments(cells, *cell, size)) return {Placement::BigData, *cell, *segments};
    // A big data record that fails the checks is damaged; it does not fall back to reading the
    // cell directly.
    return {};
  }
  if (cell->size() < size) return {};
  return {Placement::Cell, *cell, {}};
}

}  // namespace

std::optional<KeyValue> readKeyValue(ByteView cell) {
  if (!cell.has(0, nameOffset) || !cell.matches(0, "vk")) return std::nullopt;
  KeyValue value;
  const std::uint16_t nameLength = *cell.u16(2);
  value.storedSize = *cell.u32(4);
  value.dataOffset = *cell.u32(8);
  // The offset field doubles as up to 4 bytes of inline data.
  value.inlineBytes = *cell.sub(8, 4);
  value.type = *cell.u32(12);
  value.flags = *cell.u16(16);
  const auto name = cell.sub(nameOffset, nameLength);
  if (!name) return std::nullopt;
  value.name = *name;
  return value;
}

std::optional<ByteView> readValueData(const Cells& cells, const KeyValue& value, std::uint32_t minorVersion,
                                      std::vector<std::uint8_t>& scratch) {
  const Location where = locate(cells, value, minorVersion);
  const std::uint32_t size = value.dataSize();
  switch (where.placement) {
    case Placement::Empty:
      return ByteView();
    case Placement::Inline:
      return value.inlineBytes.sub(0, size);
    case Placement::Cell:
      return where.cell.sub(0, size);
    case Placement::BigData: {
      // locate already checked every segment against the same cells and size, which the unchecked
      // dereference below relies on.
      scratch.resize(size);
      std::uint32_t done = 0;
      for (std::size_t i = 0; done < size; ++i) {
        const auto segment = cells.cell(*where.segmentList.u32(i * 4));
        const std::uint32_t chunk = size - done < bigDataSegmentSize ? size - done : bigDataSegmentSize;
        std::copy_n(segment->data(), chunk, scratch.data() + done);
        done += chunk;
      }
      // The view points into scratch and stays valid only while scratch is not changed.
      return ByteView(scratch.data(), scratch.size());
    }
    case Placement::Damaged:
      break;
  }
  return std::nullopt;
}

bool valueDataIntact(const Cells& cells, const KeyValue& value, std::uint32_t minorVersion) {
  return locate(cells, value, minorVersion).placement != Placement::Damaged;
}

}  // namespace korvane::formats::regf
