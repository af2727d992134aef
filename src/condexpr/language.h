#pragma once
// A language of conditions: prefix rules that start an operand and infix operators with precedences.
// Languages are merged from small pieces; the program uses Full(), the merge of Base(), Arithmetic(),
// Bitmask() and PropositionalLogic(). A language is read-only once built.
// The condition language knows no machine or debugger: conditions read a context of registers and a
// memory reader. Called by the debugger's breakpoints and the tests.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "condexpr/evaluable.h"
#include "condexpr/nodes.h"

namespace condexpr {

class Parser;

using Extension = std::function<common::Result<EvaluablePtr>(Parser&)>;
// A token code (class or single non-letter character) or a keyword text.
using PrefixKey = std::variant<int32_t, std::string>;
PrefixKey makePrefixKey(std::string_view key);

using Builder = std::function<EvaluablePtr(EvaluablePtr left, EvaluablePtr right)>;

struct Infix {
  uint8_t operatorPrecedence = 0;
  InfixOps ops;
  Builder builder;  // made by initiate
};
struct OperatorPrecedence {
  uint8_t operatorPrecedence = 0;
};
using Operator = std::variant<Infix, OperatorPrecedence>;

uint8_t precedence(const Operator& op);
// The receiver's operation slots win; empty ones are filled from other; the larger precedence is kept.
Operator merge(const Operator& receiver, const Operator* other);
void initiate(Operator& op, const std::string& name);

class Language {
 public:
  std::map<PrefixKey, Extension> prefixes;
  std::map<std::string, Operator, std::less<>> operators;
  std::set<int32_t> operatorSymbols;

  // Compiles a condition; errors read "parsing error: <position> - <line>:<column> <reason>".
  common::Result<EvaluablePtr> NewEvaluable(std::string_view expression) const;

  bool isSymbolOperation(int32_t tok) const { return operatorSymbols.count(tok) != 0; }
  bool isOperatorPrefix(std::string_view text) const;
};

Language NewLanguage(std::initializer_list<const Language*> bases);

// One-rule languages, the building blocks.
Language InfixNumberOperator(const std::string& name, NumberOp op);
Language InfixBoolOperator(const std::string& name, BoolOp op);
Language InfixOperator(const std::string& name, ArbitraryOp op);
Language InfixShortCircuit(const std::string& name, ShortCircuitOp op);
Language Precedence(const std::string& name, uint8_t prec);
Language PrefixExtension(int32_t tok, Extension ext);
Language PrefixMetaPrefix(int32_t tok, Extension ext);
Language PrefixOperator(const std::string& name, PrefixOp op);
Language Constant(const std::string& keyword, const Value& v);

const Language& Base();
const Language& Arithmetic();
const Language& Bitmask();
const Language& PropositionalLogic();
// The condition language of breakpoints.
const Language& Full();

}  // namespace condexpr
