/*
 * Turns the tokens of a condition into a tree of nodes by reading operands and operators in turn.
 * ParseExpression asks ParseNextExpression for an operand, which the language's prefix rule for
 * the token builds, then parseOperator for what follows it. A token that is no operator ends the
 * expression and is pushed back, so the next Scan gives it to whoever called. Nesting is limited
 * both while operands recurse and, through checkDepth, when nodes are joined.
 */
#include "condexpr/parser.h"

#include <fmt/format.h>

#include "condexpr/unicode.h"

namespace condexpr {

common::Error unexpectedRune(const std::string& unit, std::initializer_list<int32_t> expected, int32_t got) {
  std::string msg = fmt::format("unexpected {} while scanning {}", TokenString(got), unit);
  if (expected.size() == 0) return common::Error(std::move(msg));
  msg += " expected ";
  size_t i = 0;
  for (int32_t tok : expected) {
    // For three tokens the separators are ", " and then " or "; for two, just " or ".
    if (i > 0) msg += i + 1 == expected.size() ? " or " : ", ";
    msg += TokenString(tok);
    ++i;
  }
  return common::Error(std::move(msg));
}

// A depth of exactly kMaxDepth still passes. On failure the node is destroyed here, as it was
// handed over by value.
common::Result<EvaluablePtr> checkDepth(EvaluablePtr node) {
  if (node->Depth() > kMaxDepth) return common::fail("expression nested too deeply");
  return node;
}

int32_t Parser::Scan() {
  // The pushed-back token is given again without moving the scanner.
  if (camouflage == Camo::Pending) {
    camouflage = Camo::None;
    return lastScan_;
  }
  camouflage = Camo::None;
  lastScan_ = scanner_.Scan();
  return lastScan_;
}

// Reads one raw character and leaves lastScan_ at the last token. It overwrites the push-back
// state, so a token pushed back before is lost.
int32_t Parser::Next() {
  camouflage = Camo::RawRead;
  return scanner_.Next();
}

// There is room for one token: a second call before the next Scan only replaces the stored error.
void Parser::Camouflage(const std::string& unit, std::initializer_list<int32_t> expected) {
  pending_ = unexpectedRune(unit, expected, lastScan_);
  camouflage = Camo::Pending;
}

common::Error Parser::Expected(const std::string& unit, std::initializer_list<int32_t> expected) const {
  return unexpectedRune(unit, expected, lastScan_);
}

common::Result<EvaluablePtr> Parser::Var(std::string name, std::vector<EvaluablePtr> keys) {
  return checkDepth(MakeVar(std::move(name), std::move(keys)));
}

EvaluablePtr Parser::Const(const Value& v) {
  return std::make_unique<ConstNode>(v);
}
EvaluablePtr Parser::ConstText(std::string_view text) {
  return std::make_unique<ConstNode>(text);
}

common::Result<EvaluablePtr> Parser::ParseNextExpression() {
  Nesting guard(*this);
  // The limit is half of kMaxDepth, so the 501st operand open at once fails. The guard lowers the
  // count again on every return.
  if (guard.tooDeep()) return common::fail("expression nested too deeply");
  int32_t tok = Scan();
  auto it = language_.prefixes.find(PrefixKey{tok});
  if (it == language_.prefixes.end()) return std::unexpected(Expected("extensions"));
  return it->second(*this);
}

common::Result<Parser::Stage> Parser::parseOperator(EvaluablePtr operand) {
  int32_t tok = Scan();
  std::string text;
  bool extended = false;
  if (language_.isSymbolOperation(tok)) {
    text = TokenText();
    // Takes the longest operator: with < and << both known, "<<" is read whole. Peek skips
    // nothing, so a space between the characters ends the operator.
    for (;;) {
      int32_t next = Peek();
      if (next < 0 || !language_.isSymbolOperation(next)) break;
      std::string longer = text;
      unicode::Append(longer, next);
      if (!language_.isOperatorPrefix(longer)) break;
      Next();
      text = std::move(longer);
      extended = true;
    }
  } else if (tok == kIdent) {
    text = TokenText();
  } else {
    Camouflage("operator");
    return Stage{std::move(operand), nullptr, 0};
  }
  auto it = language_.operators.find(text);
  if (it != language_.operators.end()) {
    if (const auto* in = std::get_if<Infix>(&it->second)) return Stage{std::move(operand), in, in->operatorPrecedence};
  }
  // The added characters were consumed with Next, and push-back can restore only the scanned
  // token, so the text can no longer be left to the caller.
  if (extended) return common::fail(fmt::format("unknown operator {}", text));
  Camouflage("operator");
  return Stage{std::move(operand), nullptr, 0};
}

// Precedence climbing over a stack of stages: a stage is folded into the next operand while its
// operator binds at least as tightly as the one that follows, so one level associates to the left.
common::Result<EvaluablePtr> Parser::ParseExpression() {
  std::vector<Stage> stack;
  for (;;) {
    auto operand = ParseNextExpression();
    if (!operand) return std::unexpected(operand.error());
    auto stage = parseOperator(std::move(*operand));
    if (!stage) return std::unexpected(stage.error());
    // In 8 - 3 - 2 the second minus folds 8 - 3 first, giving 3 in the end. The end of the
    // expression has precedence 0 and so folds the whole stack.
    while (!stack.empty() && stack.back().precedence >= stage->precedence) {
      Stage top = std::move(stack.back());
      stack.pop_back();
      // Must be read before the next line moves both operands away.
      const bool constant = top.ev->IsConst() && stage->ev->IsConst();
      auto combined = checkDepth(top.op->builder(std::move(top.ev), std::move(stage->ev)));
      if (!combined) return combined;
      if (constant) {
        combined = Fold(std::move(*combined));
        if (!combined) return combined;
      }
      stage->ev = std::move(*combined);
    }
    // The stack is empty by now, so this operand is the whole tree.
    if (stage->op == nullptr) return std::move(stage->ev);
    stack.push_back(std::move(*stage));
  }
}

}  // namespace condexpr
