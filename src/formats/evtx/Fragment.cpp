/*
 * Turns the binary XML tokens in a chunk range into a flat Op list, appended to the caller's
 * vector. Parser reads one token at a time at pos_, pushing an Op per token, and keeps a stack of
 * OpenElement entries for the elements whose start tag or content is still being read. When an
 * attribute or element closes, its start Op is patched with the index just past it and with the
 * lone substitution, if any, that makes up its whole value or content. Op indices count from
 * base_, so a fragment's ops are numbered from zero even when the vector already holds others.
 * Template instance tokens are handed to a TemplateInstanceReader, which reads the instance and
 * moves pos_ past it.
 */
#include "formats/evtx/Fragment.h"

#include "formats/evtx/Tokens.h"

namespace korvane::formats::evtx {
namespace {

// An element being parsed: its start op, whether its content has begun, and what its content
// (or its current attribute's value) holds so far.
struct OpenElement {
  std::uint32_t start = 0;
  bool inContent = false;
  // Number of content items (child elements, values, substitutions and so on) seen so far;
  // contentLone is 1 + the fragment index of the last item when that item is a substitution, else
  // 0.
  std::uint32_t contentCount = 0;
  std::uint32_t contentLone = 0;
  std::uint32_t attribute = 0;  // 1 + index of the attribute whose value is being read
  std::uint32_t attributeCount = 0;
  std::uint32_t attributeLone = 0;
};

class Parser {
 public:
  Parser(ByteView chunk, std::size_t end, std::vector<Op>& ops, FragmentKind kind, TemplateInstanceReader* instances)
      : chunk_(chunk),
        end_(end),
        ops_(ops),
        base_(ops.size()),
        dependencyIds_(kind == FragmentKind::templateDefinition),
        instances_(instances) {}

  bool run(std::size_t position) {
    pos_ = position;
    while (pos_ < end_) {
      const std::uint8_t t = chunk_.data()[pos_];
      // The more flag is masked off so that flagged and plain forms of a token take the same case;
      // openStart still gets the raw byte to see the flag.
      switch (t & ~token::moreFlag) {
        case token::endOfFragment:
          ++pos_;
          return open_.empty();
        case token::fragmentHeader:
          if (!fits(4)) return false;
          pos_ += 4;
          break;
        case token::openStartElement:
          if (!openStart(t)) return false;
          break;
        case token::attribute:
          if (!attribute()) return false;
          break;
        case token::closeStartElement:
          // Only valid inside a start tag; finishAttribute first closes any attribute still open
          // so that its end is set before the closeStart op.
          if (open_.empty() || open_.back().inContent) return false;
          finishAttribute();
          push(Op{.kind = OpKind::closeStart});
          open_.back().inContent = true;
          ++pos_;
          break;
        case token::closeEmptyElement:
          if (open_.empty() || open_.back().inContent) return false;
          finishAttribute();
          push(Op{.kind = OpKind::closeEmpty});
          // hadContent is false, so an empty element never gets a lone substitution.
          closeElement(false);
          ++pos_;
          break;
        case token::endElement: {
          if (open_.empty() || !open_.back().inContent) return false;
          const Op& start = ops_[base_ + open_.back().start];
          // The end op takes the start op's name so the sink sees the same name on both tags.
          push(Op{.kind = OpKind::endElement, .nameId = start.nameId, .bytes = start.bytes, .size = start.size});
          closeElement(true);
          ++pos_;
          break;
        }
        case token::value:
          if (!value()) return false;
          break;
        case token::cdataSection:
        case token::piData: {
          const auto count = chunk_.u16(pos_ + 1);
          // The count is in UTF-16 characters, so the data is count * 2 bytes after the 3-byte
          // prefix of token and count; it must lie inside both the chunk and the range.
          if (!count || !chunk_.has(pos_ + 3, std::size_t{*count} * 2) || pos_ + 3 + std::size_t{*count} * 2 > end_)
            return false;
          Op op{.kind = (t & ~token::moreFlag) == token::cdataSection ? OpKind::cdata : OpKind::piData,
                .bytes = chunk_.data() + pos_ + 3,
                .size = static_cast<std::uint32_t>(*count) * 2};
          pos_ += 3 + std::size_t{*count} * 2;
          if (!content(op)) return false;
          break;
        }
        case token::charReference: {
          const auto c = chunk_.u16(pos_ + 1);
          if (!c || !fits(3)) return false;
          pos_ += 3;
          if (!content(Op{.kind = OpKind::charRef, .number = *c})) return false;
          break;
        }
        case token::entityReference:
        case token::piTarget: {
          const bool entity = (t & ~token::moreFlag) == token::entityReference;
          Op op{.kind = entity ? OpKind::entityRef : OpKind::piTarget};
          // Five fixed bytes: the token and the 4-byte name offset.
          if (!nameAt(pos_ + 1, 5, op)) return false;
          if (!content(op)) return false;
          break;
        }
        case token::templateInstance: {
          if (instances_ == nullptr) return false;
          Op op{.kind = OpKind::templateInstance};
          // The reader advances pos_ itself, past the instance and its values.
          if (!instances_->readInstance(chunk_, pos_, end_, op)) return false;
          if (!content(op)) return false;
          break;
        }
        case token::normalSubstitution:
        case token::optionalSubstitution: {
          const auto index = chunk_.u16(pos_ + 1);
          const auto type = chunk_.u8(pos_ + 3);
          // Four bytes: token, 2-byte value index, 1-byte value type.
          if (!index || !type || !fits(4)) return false;
          Op op{.kind = OpKind::substitution,
                .valueType = *type,
                .optional = (t & ~token::moreFlag) == token::optionalSubstitution,
                .number = *index};
          pos_ += 4;
          if (!content(op)) return false;
          break;
        }
        default: return false;
      }
    }
    // The range ended without an end-of-fragment token: whole as long as nothing is left open.
    return open_.empty();
  }

 private:
  bool fits(std::size_t n) const { return pos_ + n <= end_ && chunk_.has(pos_, n); }

  // Index the next pushed op will have within this fragment: with 10 ops already in the vector
  // when parsing began and 13 now, here() is 3.
  std::uint32_t here() const { return static_cast<std::uint32_t>(ops_.size() - base_); }

  void push(const Op& op) { ops_.push_back(op); }

  // Reads a name whose chunk offset is at `at`; `fixed` is the token's size up to the name. A
  // name stored inline (its offset is the position right after the fixed part) is skipped.
  bool nameAt(std::size_t at, std::size_t fixed, Op& op) {
    const auto offset = chunk_.u32(at);
    if (!offset || !fits(fixed)) return false;
    const auto name = readName(chunk_, *offset);
    if (!name) return false;
    op.bytes = name->name.chars;
    op.size = name->name.length;
    op.nameId = name->name.id;
    pos_ += fixed;
    // An offset equal to the position just after the fixed part means the name is stored inline
    // here, so its bytes are skipped too.
    if (*offset == pos_) {
      if (!fits(name->size)) return false;
      pos_ += name->size;
    }
    return true;
  }

  // A name offset is plausible when the name follows inline, or lies earlier in the chunk.
  bool plausibleName(std::size_t at) const {
    const auto offset = chunk_.u32(pos_ + at);
    if (!offset) return false;
    if (*offset == pos_ + at + 4) return true;
    // An offset before the token points at a name stored earlier; it must also read as a valid
    // name.
    return *offset < pos_ && readName(chunk_, *offset).has_value();
  }

  bool openStart(std::uint8_t t) {
    // token, dependency identifier (2; only inside template definitions), data size (4), name
    // offset (4). When the expected layout gives no plausible name, the other one is tried.
    Op op{.kind = OpKind::startElement};
    // With ids, the name offset is at pos_+7 and the fixed part is 11 bytes (token, 2, 4, 4);
    // without, at pos_+5 and 9 bytes. A record element whose pos_+5 offset is implausible is thus
    // read with the id layout.
    const bool withIds = plausibleName(dependencyIds_ ? 7 : 5) ? dependencyIds_ : !dependencyIds_;
    if (!(withIds ? nameAt(pos_ + 7, 11, op) : nameAt(pos_ + 5, 9, op))) return false;
    // An element flagged as having attributes carries a 4-byte attribute list size, which is
    // skipped.
    if (t & token::moreFlag) {
      if (!fits(4)) return false;
      pos_ += 4;  // size of the attribute list
    }
    if (!open_.empty()) {
      OpenElement& parent = open_.back();
      // A child element is allowed only in its parent's content, and counts as one content item
      // there.
      if (!parent.inContent) return false;
      ++parent.contentCount;
    }
    open_.push_back(OpenElement{.start = here()});
    push(op);
    return true;
  }

  bool attribute() {
    if (open_.empty() || open_.back().inContent) return false;
    finishAttribute();
    Op op{.kind = OpKind::attribute};
    if (!nameAt(pos_ + 1, 5, op)) return false;
    OpenElement& element = open_.back();
    // 1 + the index the attribute op gets on the push below; 0 would mean no attribute is open.
    element.attribute = here() + 1;
    element.attributeCount = 0;
    element.attributeLone = 0;
    push(op);
    return true;
  }

  bool value() {
    const auto type = chunk_.u8(pos_ + 1);
    if (!type) return false;
    // Only string values are accepted; any other type makes the fragment damaged.
    if (*type != value_type::string) return false;
    const auto count = chunk_.u16(pos_ + 2);
    if (!count || pos_ + 4 + std::size_t{*count} * 2 > end_ || !chunk_.has(pos_ + 4, std::size_t{*count} * 2)) return false;
    Op op{.kind = OpKind::value, .valueType = *type, .bytes = chunk_.data() + pos_ + 4, .size = std::uint32_t{*count} * 2};
    pos_ += 4 + std::size_t{*count} * 2;
    return content(op);
  }

  // Content of the current attribute, of the current element, or of the fragment itself.
  bool content(const Op& op) {
    const std::uint32_t index = here();
    // Content inside a start tag with no attribute open is rejected.
    if (!open_.empty() && !open_.back().inContent && open_.back().attribute == 0) return false;  // inside a start tag
    push(op);
    if (open_.empty()) return true;
    OpenElement& element = open_.back();
    if (!element.inContent) {
      ++element.attributeCount;
      // Only the last item is remembered; finishAttribute and closeElement use it just when the
      // count is 1. A value followed by a substitution gives count 2 and so no lone.
      element.attributeLone = op.kind == OpKind::substitution ? index + 1 : 0;
    } else {
      ++element.contentCount;
      element.contentLone = op.kind == OpKind::substitution ? index + 1 : 0;
    }
    return true;
  }

  void finishAttribute() {
    OpenElement& element = open_.back();
    if (element.attribute == 0) return;
    Op& attr = ops_[base_ + element.attribute - 1];
    // The attribute ends at the first op after its value, which is the op about to be pushed.
    attr.end = here();
    attr.lone = element.attributeCount == 1 ? element.attributeLone : 0;
    element.attribute = 0;
  }

  void closeElement(bool hadContent) {
    // Copied before pop_back, since the popped entry is still read below.
    const OpenElement element = open_.back();
    open_.pop_back();
    Op& start = ops_[base_ + element.start];
    start.end = here();
    // An element gets a lone only when it has content and exactly one content item.
    start.lone = (hadContent && element.contentCount == 1) ? element.contentLone : 0;
  }

  ByteView chunk_;
  std::size_t end_;
  std::vector<Op>& ops_;
  std::size_t base_;
  bool dependencyIds_;
  TemplateInstanceReader* instances_;
  std::size_t pos_ = 0;
  std::vector<OpenElement> open_;
};

}  // namespace

bool parseFragment(ByteView chunk, std::size_t begin, std::size_t end, FragmentKind kind, std::vector<Op>& ops,
                   TemplateInstanceReader* instances) {
  // The range is clamped to the chunk so every bounds check compares against the real end.
  if (end > chunk.size()) end = chunk.size();
  Parser parser(chunk, end, ops, kind, instances);
  return parser.run(begin);
}

}  // namespace korvane::formats::evtx
