/*
 * Builds the rule tables that drive the parser and compiles expressions with them. The small
 * constructors each make a language with a single rule, and NewLanguage folds such pieces together
 * from left to right. Operators of the same name are combined, so an operator's operations and its
 * precedence can come from different pieces. NewEvaluable runs a Parser over the text with the
 * finished tables and adds positions to any failure.
 */
#include "condexpr/language.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/text.h"
#include "condexpr/parser.h"
#include "condexpr/unicode.h"

namespace condexpr {

PrefixKey makePrefixKey(std::string_view key) {
  size_t w = 0;
  if (!key.empty()) {
    int32_t r = unicode::Decode(key, 0, w);
    // One character that is no letter is keyed by its code, so "!" becomes a number, while "true"
    // or a single letter stays a text key.
    if (w == key.size() && !unicode::IsLetter(r)) return PrefixKey{r};
  }
  return PrefixKey{std::string(key)};
}

uint8_t precedence(const Operator& op) {
  return std::visit([](const auto& o) { return o.operatorPrecedence; }, op);
}

Operator merge(const Operator& receiver, const Operator* other) {
  if (other == nullptr) return receiver;
  // Operations start with precedence 0, so merging them with a piece that carries just a
  // precedence of 20 gives 20.
  const uint8_t prec = std::max(precedence(receiver), precedence(*other));
  const auto* ri = std::get_if<Infix>(&receiver);
  const auto* oi = std::get_if<Infix>(other);
  if (ri == nullptr && oi == nullptr) return OperatorPrecedence{prec};
  // With one Infix between the two, its operations are taken whole. The builder copied along still
  // holds the old operations, so initiate must follow.
  Infix out = ri ? *ri : *oi;
  if (ri && oi) {
    if (!out.ops.number) out.ops.number = oi->ops.number;
    if (!out.ops.boolean) out.ops.boolean = oi->ops.boolean;
    if (!out.ops.arbitrary) out.ops.arbitrary = oi->ops.arbitrary;
    if (!out.ops.shortCircuit) out.ops.shortCircuit = oi->ops.shortCircuit;
  }
  out.operatorPrecedence = prec;
  return out;
}

void initiate(Operator& op, const std::string& name) {
  auto* in = std::get_if<Infix>(&op);
  if (in == nullptr) return;
  // The closure keeps its own copy of the operations; later changes to the operator do not reach
  // it. A bare precedence gets no builder.
  const InfixOps ops = in->ops;
  in->builder = [name, ops](EvaluablePtr l, EvaluablePtr r) -> EvaluablePtr {
    return MakeInfix(name, ops, std::move(l), std::move(r));
  };
}

bool Language::isOperatorPrefix(std::string_view text) const {
  // Names that start with text sort together from this position on, so looking at the first one is
  // enough: "&" finds "&&".
  auto it = operators.lower_bound(text);
  return it != operators.end() && std::string_view(it->first).starts_with(text);
}

Language NewLanguage(std::initializer_list<const Language*> bases) {
  Language l;
  for (const Language* b : bases) {
    // A prefix rule from a later base replaces an earlier one outright, unlike the operators
    // below.
    for (const auto& [k, ext] : b->prefixes) l.prefixes[k] = ext;
    for (const auto& [name, op] : b->operators) {
      auto it = l.operators.find(name);
      // The later base is the receiver, so its operations win over those gathered so far.
      Operator merged = merge(op, it == l.operators.end() ? nullptr : &it->second);
      initiate(merged, name);
      l.operators.insert_or_assign(name, std::move(merged));
    }
    l.operatorSymbols.insert(b->operatorSymbols.begin(), b->operatorSymbols.end());
  }
  return l;
}

namespace {

Language newLanguageOperator(const std::string& name, Operator op) {
  Language l;
  initiate(op, name);
  l.operators.emplace(name, std::move(op));
  // Steps by the decoded width, so a character of several bytes is recorded once as a whole.
  for (size_t i = 0; i < name.size();) {
    size_t w;
    l.operatorSymbols.insert(unicode::Decode(name, i, w));
    i += w;
  }
  return l;
}

Language infixWith(const std::string& name, InfixOps ops) {
  Infix in;
  in.ops = ops;
  return newLanguageOperator(name, std::move(in));
}

}  // namespace

Language InfixNumberOperator(const std::string& name, NumberOp op) {
  return infixWith(name, {.number = op});
}
Language InfixBoolOperator(const std::string& name, BoolOp op) {
  return infixWith(name, {.boolean = op});
}
Language InfixOperator(const std::string& name, ArbitraryOp op) {
  return infixWith(name, {.arbitrary = op});
}
Language InfixShortCircuit(const std::string& name, ShortCircuitOp op) {
  return infixWith(name, {.shortCircuit = op});
}
Language Precedence(const std::string& name, uint8_t prec) {
  return newLanguageOperator(name, OperatorPrecedence{prec});
}

Language PrefixExtension(int32_t tok, Extension ext) {
  Language l;
  l.prefixes[PrefixKey{tok}] = std::move(ext);
  return l;
}

// The same as PrefixExtension; the extension itself consults the keyword rules (parseIdent does).
Language PrefixMetaPrefix(int32_t tok, Extension ext) {
  return PrefixExtension(tok, std::move(ext));
}

Language PrefixOperator(const std::string& name, PrefixOp op) {
  Language l;
  l.prefixes[makePrefixKey(name)] = [op](Parser& p) -> common::Result<EvaluablePtr> {
    auto operand = p.ParseNextExpression();
    if (!operand) return operand;
    // Must be read before the operand is moved into the new node.
    const bool constant = (*operand)->IsConst();
    auto node = checkDepth(MakePrefix(op, std::move(*operand)));
    if (!node || !constant) return node;
    // A prefix on a constant is computed now, so -1 becomes a plain constant and a failing
    // operation is reported as a parsing error.
    return Fold(std::move(*node));
  };
  return l;
}

Language Constant(const std::string& keyword, const Value& v) {
  Language l;
  const bool isText = v.kind == Kind::String;
  const std::string text = isText ? std::string(v.text()) : std::string();  // the rule keeps its own copy
  l.prefixes[makePrefixKey(keyword)] = [v, isText, text](Parser& p) -> common::Result<EvaluablePtr> {
    // The characters v points at may be gone when the rule runs, so text goes through the captured
    // copy instead.
    if (isText) return p.ConstText(text);
    return p.Const(v);
  };
  return l;
}

common::Result<EvaluablePtr> Language::NewEvaluable(std::string_view expression) const {
  Parser p(expression, *this);
  auto r = p.ParseExpression();
  // Parsing can succeed on the first part of the text and leave a token pushed back. Unless that
  // token is the end of input, the result is replaced by an error, so trailing text is not
  // ignored.
  if (r && p.pushedBack() && p.lastScan() != kEOF) r = std::unexpected(p.pending());
  if (!r) {
    const Position at = p.scanner().TokenPos();
    const Position end = p.scanner().Pos();
    return common::fail(fmt::format("parsing error: {}\t:{}:{} - {}:{} {}", common::Excerpt(expression), at.line,
                                    at.column, end.line, end.column, r.error().message()));
  }
  return r;
}

}  // namespace condexpr
