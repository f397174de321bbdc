#pragma once
// Plans for rendering a chunk's templates as text. A template's fixed text (tags, attribute
// names, values written into the template) is made once per chunk, as runs of finished text;
// steps between the runs stand for the substitutions, and for the elements and attributes that a
// value may leave out or repeat. Each record that uses the template then costs a few copies and
// its own values, instead of a pass over every token of the template.
//
// A plan is made only where it gives the text that token-by-token expansion gives (Expansion.h),
// and charges the same expansion work: templates with processing instructions, binary XML among
// their fixed values, elements or attributes inside an attribute value, elements that do not
// nest within their parent, or elements nested deeper than kMaxNesting (the plan is made
// recursively; the walk takes elements in a loop) are expanded token by token, as before.
//
// The text sink a plan is made for (XmlWriter) writes its fixed text into the plan's own buffer
// while the plan is made, so the text is that sink's by construction.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "formats/evtx/Fragment.h"
#include "formats/evtx/Templates.h"
#include "formats/evtx/TextBuffer.h"
#include "formats/evtx/Values.h"

namespace korvane::formats::evtx {

struct PlanStep {
  enum class Kind : std::uint8_t {
    text,           // characters [begin, begin + size) of the plan's text
    value,          // the value of substitution `number`, escaped as `escape`
    elementGate,    // the element at op `op`: left out when its optional value is absent,
                    // repeated when its value is an array; either way, go on at `skipTo`
    attributeGate,  // an attribute whose optional value is absent: go on at `skipTo`
  };
  Kind kind = Kind::text;
  Escape escape = Escape::text;
  bool optional = false;       // gates: the substitution is optional
  std::uint16_t number = 0;    // value, gates: the substitution's value index
  std::uint32_t cost = 0;      // expansion work charged as the step begins
  std::uint32_t begin = 0;     // text
  std::uint32_t size = 0;      // text
  std::uint32_t op = 0;        // gates: the element's or attribute's op
  std::uint32_t lone = 0;      // gates: the op of the substitution that is its whole content or value
  std::uint32_t skipTo = 0;    // gates
};

struct TextPlan {
  enum class State : std::uint8_t { unmade, usable, unusable };
  State state = State::unmade;
  TextBuffer text;
  std::vector<PlanStep> steps;
};

// The plans of one chunk's templates, by template slot; reset when a chunk begins. A plan stays
// where it is while others are made (a plan's values may hold templates of their own).
class TextPlans {
 public:
  void reset() {
    for (TextPlan& plan : plans_) plan.state = TextPlan::State::unmade;
  }
  TextPlan& at(std::uint32_t slot) {
    while (slot >= plans_.size()) plans_.emplace_back();
    return plans_[slot];
  }

 private:
  std::deque<TextPlan> plans_;
};

// Makes `plan` for the template `t` with a `Sink` writing into the plan's text; the plan ends up
// usable or unusable.
template <class Sink>
class PlanMaker {
 public:
  PlanMaker(const Template& t, TextPlan& plan) : ops_(t.ops), count_(t.count), plan_(plan), writer_(plan.text) {}

  void make() {
    plan_.text.clear();
    plan_.steps.clear();
    const bool ok = range(0, count_, false, 0);
    if (ok) endText();
    plan_.state = ok ? TextPlan::State::usable : TextPlan::State::unusable;
  }

 private:
  static constexpr int kMaxNesting = 64;

  // The ops [from, to) as the expansion walks them, `inAttribute` inside an attribute's value,
  // `nesting` elements deep.
  bool range(std::uint32_t from, std::uint32_t to, bool inAttribute, int nesting) {
    if (nesting > kMaxNesting) return false;
    for (std::uint32_t i = from; i < to;) {
      const Op& op = ops_[i];
      switch (op.kind) {
        case OpKind::startElement: {
          if (op.end <= i || op.end > to || inAttribute) return false;
          std::size_t gate = kNoGate;
          if (op.lone != 0) {
            if (!isSubstitution(op.lone - 1)) return false;
            gate = addGate(PlanStep::Kind::elementGate, i, op.lone - 1);
          } else {
            ++cost_;
          }
          writer_.startElement(op.name());
          if (!range(i + 1, op.end, false, nesting + 1)) return false;
          closeGate(gate);
          i = op.end;
          continue;
        }
        case OpKind::attribute: {
          if (op.end <= i || op.end > to || inAttribute) return false;
          std::size_t gate = kNoGate;
          if (op.lone != 0) {
            if (!isSubstitution(op.lone - 1)) return false;
            if (ops_[op.lone - 1].optional) gate = addGate(PlanStep::Kind::attributeGate, i, op.lone - 1);
            else ++cost_;
          } else {
            ++cost_;
          }
          writer_.attributeStart(op.name());
          if (!range(i + 1, op.end, true, nesting + 1)) return false;
          writer_.attributeEnd();
          closeGate(gate);
          i = op.end;
          continue;
        }
        case OpKind::closeStart: writer_.closeStart(); break;
        case OpKind::closeEmpty: writer_.closeEmpty(); break;
        case OpKind::endElement: writer_.endElement(op.name()); break;
        case OpKind::value: {
          if (op.valueType == value_type::null) break;
          if ((op.valueType & 0x7F) == value_type::binXml) return false;
          cost_ += 1 + op.size / 4;
          writer_.value(Value{op.valueType, ByteView(op.bytes, op.size)});
          break;
        }
        case OpKind::substitution: {
          endText();
          PlanStep step;
          step.kind = PlanStep::Kind::value;
          step.number = op.number;
          step.escape = inAttribute ? Escape::attribute : Escape::text;
          step.cost = 1;
          plan_.steps.push_back(step);
          ++i;
          continue;
        }
        case OpKind::charRef: writer_.charRef(op.number); break;
        case OpKind::entityRef: writer_.entityRef(op.name()); break;
        case OpKind::cdata: writer_.cdata(ByteView(op.bytes, op.size)); break;
        case OpKind::piTarget:
        case OpKind::piData:
        case OpKind::templateInstance: return false;
      }
      ++cost_;  // the op itself
      ++i;
    }
    return true;
  }

  static constexpr std::size_t kNoGate = ~std::size_t{0};

  bool isSubstitution(std::uint32_t index) const { return index < count_ && ops_[index].kind == OpKind::substitution; }

  std::size_t addGate(PlanStep::Kind kind, std::uint32_t op, std::uint32_t lone) {
    endText();
    PlanStep step;
    step.kind = kind;
    step.number = ops_[lone].number;
    step.optional = ops_[lone].optional;
    step.op = op;
    step.lone = lone;
    step.cost = 1;
    plan_.steps.push_back(step);
    return plan_.steps.size() - 1;
  }

  void closeGate(std::size_t gate) {
    if (gate == kNoGate) return;
    endText();
    plan_.steps[gate].skipTo = static_cast<std::uint32_t>(plan_.steps.size());
  }

  // Ends the run of text (and the work it stands for) written since the last step.
  void endText() {
    const auto size = static_cast<std::uint32_t>(plan_.text.size());
    if (size == textBegin_ && cost_ == 0) return;
    PlanStep step;
    step.kind = PlanStep::Kind::text;
    step.begin = textBegin_;
    step.size = size - textBegin_;
    step.cost = cost_;
    plan_.steps.push_back(step);
    textBegin_ = size;
    cost_ = 0;
  }

  const Op* ops_;
  std::uint32_t count_;
  TextPlan& plan_;
  Sink writer_;
  std::uint32_t textBegin_ = 0;
  std::uint32_t cost_ = 0;
};

}  // namespace korvane::formats::evtx
