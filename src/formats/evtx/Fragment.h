#pragma once
// A binary XML fragment parsed into a flat list of operations: the tokens in document order, with
// names resolved, each element knowing where it ends, and the substitution that makes up an
// element's whole content or an attribute's whole value marked (the renderer omits such an
// element or attribute when an optional substitution has no value, and repeats such an element
// for each item of an array).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/common/ByteView.h"
#include "formats/evtx/Names.h"

namespace korvane::formats::evtx {

enum class OpKind : std::uint8_t {
  startElement,
  attribute,
  closeStart,
  closeEmpty,
  endElement,
  value,
  substitution,
  charRef,
  entityRef,
  cdata,
  piTarget,
  piData,
  templateInstance,
};

struct Op {
  OpKind kind = OpKind::value;
  std::uint8_t valueType = 0;  // value, substitution
  bool optional = false;       // substitution: an optional substitution
  NameId nameId = NameId::other;
  std::uint16_t number = 0;          // substitution: value index; charRef: the character
  const std::uint8_t* bytes = nullptr;  // name characters, or the bytes of a value, CDATA or PI data
  std::uint32_t size = 0;               // name: characters; otherwise bytes
  // startElement, attribute: index (within the fragment) just past the element or the
  // attribute's value. templateInstance: the template's slot in the chunk's cache.
  std::uint32_t end = 0;
  // startElement, attribute: 1 + index of the substitution that is the whole content or value;
  // 0 when there is none.
  std::uint32_t lone = 0;
  // templateInstance: the instance's values in the expansion's value table.
  std::uint32_t valuesBegin = 0;
  std::uint32_t valuesCount = 0;

  NameRef name() const { return NameRef{bytes, static_cast<std::uint16_t>(size), nameId}; }
};

// Reads a template instance (its token at `position`) for the parser: resolves its template and
// records its values; answers false when it is damaged. Advances `position` past the instance.
class TemplateInstanceReader {
 public:
  virtual ~TemplateInstanceReader() = default;
  virtual bool readInstance(ByteView chunk, std::size_t& position, std::size_t end, Op& op) = 0;
};

// Where a fragment lies decides its element layout: elements carry a dependency identifier in
// template definitions, not in a record's own elements or in a binary XML substitution value.
enum class FragmentKind : std::uint8_t { templateDefinition, record, substitutionValue };

// Parses the tokens in [begin, end) of the chunk, up to the end-of-fragment token, appending to
// `ops`. Template instances are read by `instances`; without one they make the fragment damaged.
// False when the fragment is damaged (unknown token, a name or value outside the chunk,
// unbalanced elements).
bool parseFragment(ByteView chunk, std::size_t begin, std::size_t end, FragmentKind kind, std::vector<Op>& ops,
                   TemplateInstanceReader* instances);

}  // namespace korvane::formats::evtx
