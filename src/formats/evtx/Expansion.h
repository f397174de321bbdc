#pragma once
// Expansion of a record's binary XML: its template instances filled in with their substitution
// values (embedded binary XML values expanded in place), delivered to a sink as a stream of
// document events. Holds one chunk's state: its parsed templates and scratch space reused for
// every record.
//
// A sink has these members, called in document order:
//   startElement(NameRef), attributeStart(NameRef), attributeEnd(), closeStart(), closeEmpty(),
//   endElement(NameRef), value(const Value&), charRef(std::uint16_t), entityRef(NameRef),
//   cdata(ByteView), piTarget(NameRef), piData(ByteView)
// and may have `bool stopped() const`: once it answers true the expansion ends there, a success.
// An optional substitution without a value leaves out the element or attribute it makes up; an
// array value that makes up an element's content repeats the element once per item.
//
// A text sink (TextSink below) may also carry plans for the chunk's templates (TextPlans.h): a
// template instance met outside an attribute value is then rendered from its plan, falling back
// to the token-by-token walk wherever the plan does not apply.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/common/ByteView.h"
#include "formats/evtx/Fragment.h"
#include "formats/evtx/Templates.h"
#include "formats/evtx/TextPlans.h"
#include "formats/evtx/Values.h"

namespace korvane::formats::evtx {

// A sink that may end the expansion early (one that wants a field near the start of a record).
template <class Sink>
concept StoppableSink = requires(const Sink& sink) {
  { sink.stopped() } -> std::convertible_to<bool>;
};

// A sink that writes text and may carry template plans: it writes fixed text and values escaped
// as asked, says whether it is inside an attribute value, and can go back to an earlier length.
template <class Sink>
concept TextSink = requires(Sink& sink, const Sink& constSink, const char16_t* text, std::size_t n, const Value& v,
                            Escape escape) {
  { constSink.plans() } -> std::convertible_to<TextPlans*>;
  { constSink.inAttribute() } -> std::convertible_to<bool>;
  { constSink.mark() } -> std::convertible_to<std::size_t>;
  sink.rewind(n);
  sink.literal(text, n);
  sink.value(v, escape);
};

class Expansion final : private TemplateInstanceReader {
 public:
  static constexpr int kMaxDepth = 16;
  // Work allowed for one record (ops visited, plus value bytes / 4), so that crafted input that
  // refers to the same large values over and over cannot make a record's output explode.
  static constexpr std::uint64_t kWorkBudget = 1u << 21;

  void beginChunk(ByteView chunk) {
    chunk_ = chunk;
    templates_.reset(chunk);
  }
  const TemplateCache& templates() const { return templates_; }

  // Expands the binary XML in [begin, end) of the chunk into `sink`; false when it is damaged
  // (the sink may then have seen part of it).
  template <class Sink>
  bool expand(std::size_t begin, std::size_t end, Sink& sink) {
    values_.clear();
    budget_ = kWorkBudget;
    override_ = nullptr;
    plansOff_ = false;
    std::vector<Op>& ops = scratch_[0];
    ops.clear();
    if (!parseFragment(chunk_, begin, end, FragmentKind::record, ops, this)) return false;
    return walk(ops.data(), 0, static_cast<std::uint32_t>(ops.size()), Values{}, 0, sink);
  }

 private:
  struct Values {
    std::uint32_t begin = 0;
    std::uint32_t count = 0;
  };

  bool readInstance(ByteView chunk, std::size_t& position, std::size_t end, Op& op) override;

  static bool absent(const Value& v) { return v.type == value_type::null || v.bytes.empty(); }

  bool charge(std::size_t bytes) {
    const std::uint64_t cost = 1 + bytes / 4;
    if (budget_ < cost) return false;
    budget_ -= cost;
    return true;
  }

  Value valueAt(std::uint16_t number, Values values) const {
    return number < values.count ? values_[values.begin + number] : Value{};
  }
  Value valueOf(const Op& sub, Values values) const {
    return &sub == override_ ? overrideValue_ : valueAt(sub.number, values);
  }

  template <class Sink>
  bool emit(const Value& v, int depth, Sink& sink) {
    if (v.type == value_type::null) return true;
    if (!charge(v.bytes.size())) return false;
    if (v.type == value_type::binXml) return embedded(v, depth + 1, sink);
    if (v.type == (value_type::binXml | value_type::arrayFlag)) return true;
    sink.value(v);
    return true;
  }

  template <class Sink>
  bool embedded(const Value& v, int depth, Sink& sink) {
    if (depth >= kMaxDepth || v.bytes.empty()) return depth < kMaxDepth;
    const std::size_t begin = static_cast<std::size_t>(v.bytes.data() - chunk_.data());
    std::vector<Op>& ops = scratch_[depth];
    ops.clear();
    if (!parseFragment(chunk_, begin, begin + v.bytes.size(), FragmentKind::substitutionValue, ops, this)) return false;
    return walk(ops.data(), 0, static_cast<std::uint32_t>(ops.size()), Values{}, depth, sink);
  }

  template <class Sink>
  bool walk(const Op* ops, std::uint32_t from, std::uint32_t to, Values values, int depth, Sink& sink) {
    for (std::uint32_t i = from; i < to;) {
      if constexpr (StoppableSink<Sink>) {
        if (sink.stopped()) return true;
      }
      if (!charge(0)) return false;
      const Op& op = ops[i];
      switch (op.kind) {
        case OpKind::startElement: {
          if (op.end <= i || op.end > to) return false;
          if (op.lone != 0) {
            const Op& sub = ops[op.lone - 1];
            const Value v = valueOf(sub, values);
            if (sub.optional && absent(v)) {
              i = op.end;
              continue;
            }
            if (v.isArray() && v.itemType() != value_type::binXml) {
              if (!repeat(ops, i, sub, v, values, depth, sink)) return false;
              i = op.end;
              continue;
            }
          }
          sink.startElement(op.name());
          ++i;
          continue;
        }
        case OpKind::attribute: {
          if (op.end <= i || op.end > to) return false;
          if (op.lone != 0) {
            const Op& sub = ops[op.lone - 1];
            if (sub.optional && absent(valueOf(sub, values))) {
              i = op.end;
              continue;
            }
          }
          sink.attributeStart(op.name());
          if (!walk(ops, i + 1, op.end, values, depth, sink)) return false;
          sink.attributeEnd();
          i = op.end;
          continue;
        }
        case OpKind::closeStart: sink.closeStart(); break;
        case OpKind::closeEmpty: sink.closeEmpty(); break;
        case OpKind::endElement: sink.endElement(op.name()); break;
        case OpKind::value:
          if (!emit(Value{op.valueType, ByteView(op.bytes, op.size)}, depth, sink)) return false;
          break;
        case OpKind::substitution:
          if (!emit(valueOf(op, values), depth, sink)) return false;
          break;
        case OpKind::charRef: sink.charRef(op.number); break;
        case OpKind::entityRef: sink.entityRef(op.name()); break;
        case OpKind::cdata: sink.cdata(ByteView(op.bytes, op.size)); break;
        case OpKind::piTarget: sink.piTarget(op.name()); break;
        case OpKind::piData: sink.piData(ByteView(op.bytes, op.size)); break;
        case OpKind::templateInstance: {
          if (depth + 1 >= kMaxDepth) return false;
          const Template t = templates_.at(op.end);
          if constexpr (TextSink<Sink>) {
            const Planned result = planned(op.end, t, Values{op.valuesBegin, op.valuesCount}, depth + 1, sink);
            if (result == Planned::rendered) break;
            if (result == Planned::failed) return false;
          }
          if (!walk(t.ops, 0, t.count, Values{op.valuesBegin, op.valuesCount}, depth + 1, sink)) return false;
          break;
        }
      }
      ++i;
    }
    return true;
  }

  enum class Planned { rendered, failed, noPlan };

  // Renders a template instance from its plan. A plan that does not apply, or fails part way
  // (damage, the budget), gives way to the walk from the sink and budget as they were, with no
  // plans inside it: the walk then gives its own text, or fails the same way with the walk's
  // partial text, and a damaged record costs at most one walk more per level.
  template <class Sink>
  Planned planned(std::uint32_t slot, const Template& t, Values values, int depth, Sink& sink) {
    TextPlans* plans = sink.plans();
    if (plans == nullptr || plansOff_ || override_ != nullptr || sink.inAttribute()) return Planned::noPlan;
    TextPlan& plan = plans->at(slot);
    if (plan.state == TextPlan::State::unmade) PlanMaker<Sink>(t, plan).make();
    if (plan.state != TextPlan::State::usable) return Planned::noPlan;
    const std::size_t mark = sink.mark();
    const std::uint64_t budget = budget_;
    if (runPlan(plan, t.ops, values, depth, sink)) return Planned::rendered;
    sink.rewind(mark);
    budget_ = budget;
    plansOff_ = true;
    const bool ok = walk(t.ops, 0, t.count, values, depth, sink);
    plansOff_ = false;
    return ok ? Planned::rendered : Planned::failed;
  }

  template <class Sink>
  bool runPlan(const TextPlan& plan, const Op* ops, Values values, int depth, Sink& sink) {
    const PlanStep* steps = plan.steps.data();
    const std::size_t count = plan.steps.size();
    const char16_t* text = plan.text.data();
    for (std::size_t s = 0; s < count;) {
      const PlanStep& step = steps[s];
      if (budget_ < step.cost) return false;
      budget_ -= step.cost;
      switch (step.kind) {
        case PlanStep::Kind::text: sink.literal(text + step.begin, step.size); break;
        case PlanStep::Kind::value: {
          const Value v = valueAt(step.number, values);
          if (v.type == value_type::null) break;
          if (!charge(v.bytes.size())) return false;
          if (v.type == value_type::binXml) {
            // Binary XML inside an attribute value is left to the walk.
            if (step.escape == Escape::attribute || !embedded(v, depth + 1, sink)) return false;
          } else if (v.type != (value_type::binXml | value_type::arrayFlag)) {
            sink.value(v, step.escape);
          }
          break;
        }
        case PlanStep::Kind::elementGate: {
          const Value v = valueAt(step.number, values);
          if (step.optional && absent(v)) {
            s = step.skipTo;
            continue;
          }
          if (v.isArray() && v.itemType() != value_type::binXml) {
            if (!repeat(ops, step.op, ops[step.lone], v, values, depth, sink)) return false;
            s = step.skipTo;
            continue;
          }
          break;
        }
        case PlanStep::Kind::attributeGate: {
          const Value v = valueAt(step.number, values);
          if (absent(v)) {
            s = step.skipTo;
            continue;
          }
          break;
        }
      }
      ++s;
    }
    return true;
  }

  // The element starting at `start`, once per item of `array`, the item standing in for `sub`.
  template <class Sink>
  bool repeat(const Op* ops, std::uint32_t start, const Op& sub, const Value& array, Values values, int depth,
              Sink& sink) {
    const Op* savedOp = override_;
    const Value savedValue = overrideValue_;
    override_ = &sub;
    ArrayItems items(array);
    Value item;
    bool ok = true;
    while (ok && items.next(item)) {
      if constexpr (StoppableSink<Sink>) {
        if (sink.stopped()) break;
      }
      overrideValue_ = item;
      ok = charge(item.bytes.size());
      if (!ok) break;
      sink.startElement(ops[start].name());
      ok = walk(ops, start + 1, ops[start].end, values, depth, sink);
    }
    override_ = savedOp;
    overrideValue_ = savedValue;
    return ok;
  }

  ByteView chunk_;
  TemplateCache templates_;
  std::array<std::vector<Op>, kMaxDepth> scratch_;
  std::vector<Value> values_;
  std::uint64_t budget_ = 0;
  const Op* override_ = nullptr;
  Value overrideValue_;
  bool plansOff_ = false;  // while walking a template whose plan did not apply
};

}  // namespace korvane::formats::evtx
