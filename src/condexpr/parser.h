#pragma once
// The parser of one compilation: a tokenizer with one token of push-back, and the parse operations the
// language's rules use.

#include <initializer_list>
#include <string>
#include <vector>

#include "condexpr/language.h"
#include "condexpr/scanner.h"

namespace condexpr {

// "unexpected <token> while scanning <unit>[ expected <a>, <b> or <c>]".
common::Error unexpectedRune(const std::string& unit, std::initializer_list<int32_t> expected, int32_t got);

class Parser {
 public:
  Parser(std::string_view expression, const Language& language) : scanner_(expression), language_(language) {}

  int32_t Scan();
  std::string_view TokenText() const { return scanner_.TokenText(); }
  int32_t Peek() const { return scanner_.Peek(); }
  int32_t Next();

  // Pushes the last token back; the error is what a caller reports if nobody takes the token.
  void Camouflage(const std::string& unit, std::initializer_list<int32_t> expected = {});
  common::Error Expected(const std::string& unit, std::initializer_list<int32_t> expected = {}) const;

  common::Result<EvaluablePtr> ParseExpression();
  common::Result<EvaluablePtr> ParseNextExpression();
  common::Result<EvaluablePtr> Var(std::string name, std::vector<EvaluablePtr> keys);
  EvaluablePtr Const(const Value& v);
  EvaluablePtr ConstText(std::string_view text);

  const Language& language() const { return language_; }
  Scanner& scanner() { return scanner_; }
  int32_t lastScan() const { return lastScan_; }
  bool pushedBack() const { return camouflage == Camo::Pending; }
  const common::Error& pending() const { return pending_; }

  // Guards the recursion of nested operands.
  struct Nesting {
    explicit Nesting(Parser& theP) : p(theP) { ++p.nesting; }
    ~Nesting() { --p.nesting; }
    bool tooDeep() const { return p.nesting > kMaxDepth / 2; }
    Parser& p;
  };

 private:
  enum class Camo { None, Pending, RawRead };

  struct Stage {
    EvaluablePtr ev;
    const Infix* op = nullptr;
    uint8_t precedence = 0;
  };
  common::Result<Stage> parseOperator(EvaluablePtr operand);

  Scanner scanner_;
  const Language& language_;
  int32_t lastScan_ = kEOF;
  Camo camouflage = Camo::None;
  common::Error pending_;
  uint32_t nesting = 0;
};

// Checks a newly built node against the depth limit.
common::Result<EvaluablePtr> checkDepth(EvaluablePtr node);

}  // namespace condexpr
