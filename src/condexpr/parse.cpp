// The parse rules of the condition language and its four sub-languages.

#include <fmt/format.h>

#include "common/hex.h"
#include "condexpr/language.h"
#include "condexpr/operators.h"
#include "condexpr/parser.h"
#include "condexpr/unicode.h"

namespace condexpr {

namespace {

// One character or escape of a quoted literal, from s at i. Gives false on bad syntax. isByte tells a
// \x or octal escape, which stands for a byte inside a string.
bool unquoteChar(std::string_view s, size_t& i, char quote, int32_t& value, bool& isByte) {
  // Needs i < s.size(), as s[i] is read unchecked. On success i stands after the character or
  // escape.
  isByte = false;
  char c = s[i];
  // The enclosing quotes are already stripped, so a bare quote of the same sort in here would have
  // ended the literal early.
  if (c == quote && (quote == '\'' || quote == '"')) return false;
  if (static_cast<uint8_t>(c) >= 0x80) {
    size_t w;
    value = unicode::Decode(s, i, w);
    // A character above ASCII takes several bytes; w is the width that Decode reports.
    i += w;
    return true;
  }
  if (c != '\\') {
    value = static_cast<uint8_t>(c);
    ++i;
    return true;
  }
  if (i + 1 >= s.size()) return false;
  c = s[i + 1];
  i += 2;
  switch (c) {
    case 'a': value = '\a'; return true;
    case 'b': value = '\b'; return true;
    case 'f': value = '\f'; return true;
    case 'n': value = '\n'; return true;
    case 'r': value = '\r'; return true;
    case 't': value = '\t'; return true;
    case 'v': value = '\v'; return true;
    case '\\': value = '\\'; return true;
    case '\'':
    case '"':
      // Only the literal's own quote may be escaped: \" is valid in a string but an error in a
      // character literal.
      if (c != quote) return false;
      value = c;
      return true;
    case 'x':
    case 'u':
    case 'U': {
      const size_t n = c == 'x' ? 2 : c == 'u' ? 4 : 8;
      if (i + n > s.size()) return false;
      int32_t v = 0;
      for (size_t k = 0; k < n; ++k) {
        int d = common::HexDigit(s[i + k]);
        if (d < 0) return false;
        v = v << 4 | d;
      }
      i += n;
      // Two hex digits cannot exceed 255, so \x needs no range check. Code points must be at most
      // 0x10FFFF and no surrogate; \UFFFFFFFF has become -1 by now, hence the test for negative
      // values.
      if (c == 'x') {
        isByte = true;
      } else if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v < 0) {
        return false;
      }
      value = v;
      return true;
    }
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      int32_t v = c - '0';
      // An octal escape has exactly three digits, and i already stands after the first, so two
      // more must follow.
      if (i + 2 > s.size()) return false;
      for (size_t k = 0; k < 2; ++k) {
        char o = s[i + k];
        if (o < '0' || o > '7') return false;
        v = v * 8 + (o - '0');
      }
      i += 2;
      // \377 is 255, the largest byte; \400 would be 256.
      if (v > 255) return false;
      isByte = true;
      value = v;
      return true;
    }
    default: return false;
  }
}

}  // namespace

// The contents of a character, string or raw-string literal token.
common::Result<std::string> unquote(std::string_view t) {
  auto bad = [] { return common::fail("invalid syntax"); };
  // A lone quote character would count as its own closing quote, and size() - 2 below would wrap.
  if (t.size() < 2) return bad();
  const char quote = t.front();
  if (quote != t.back() || (quote != '"' && quote != '\'' && quote != '`')) return bad();
  std::string_view s = t.substr(1, t.size() - 2);
  std::string out;
  if (quote == '`') {
    if (s.find('`') != std::string_view::npos) return bad();
    for (char c : s) {
      // Carriage returns are dropped, so a raw string reads the same with either style of line
      // ending.
      if (c != '\r') out.push_back(c);
    }
    return out;
  }
  // This looks at the undecoded text, so a real line break is refused while the escape \n stays
  // allowed.
  if (s.find('\n') != std::string_view::npos) return bad();
  size_t i = 0;
  int count = 0;
  while (i < s.size()) {
    int32_t v;
    bool isByte;
    if (!unquoteChar(s, i, quote, v, isByte)) return bad();
    // In a string, "\xff" adds the single byte 0xFF. In a character literal the same escape is a
    // code point and goes through Append.
    if (isByte && quote == '"') {
      out.push_back(static_cast<char>(v));
    } else {
      unicode::Append(out, v);
    }
    ++count;
    // Anything left after the first character makes a character literal too long; the count test
    // after the loop catches the empty one.
    if (quote == '\'' && i < s.size()) return bad();
  }
  if (quote == '\'' && count != 1) return bad();
  return out;
}

namespace {

// Takes kFloat tokens as well as kInt, and whatever ParseUint refuses ends the parse with its
// error.
common::Result<EvaluablePtr> parseNumber(Parser& p) {
  auto n = ParseUint(p.TokenText(), 0, 32);
  if (!n) return std::unexpected(n.error());
  return p.Const(Value::U64(*n));
}

// Serves all three quoted forms, which unquote tells apart by their first character. A character
// literal becomes a text constant too, not a number.
common::Result<EvaluablePtr> parseString(Parser& p) {
  auto s = unquote(p.TokenText());
  if (!s) return std::unexpected(s.error().wrap("could not parse string"));
  return p.ConstText(*s);
}

// The "(" is already consumed. ParseExpression pushes back the token it stops at, so the Scan
// below sees it again.
common::Result<EvaluablePtr> parseParentheses(Parser& p) {
  auto e = p.ParseExpression();
  if (!e) return e;
  if (p.Scan() != ')') return std::unexpected(p.Expected("parentheses", {')'}));
  return e;
}

common::Result<std::vector<EvaluablePtr>> parseArguments(Parser& p) {
  std::vector<EvaluablePtr> args;
  if (p.Scan() == ')') return args;
  // The token just read belongs to the first argument, so it goes back for ParseExpression to
  // read.
  p.Camouflage("arguments", {')', ','});
  for (;;) {
    auto e = p.ParseExpression();
    if (!e) return std::unexpected(e.error());
    args.push_back(std::move(*e));
    int32_t tok = p.Scan();
    if (tok == ')') return args;
    if (tok != ',') return std::unexpected(p.Expected("arguments", {')', ','}));
  }
}

// A keyword, or a variable path: NAME, then ".NAME" and "[expression]" parts, and an optional call.
common::Result<EvaluablePtr> parseIdent(Parser& p) {
  // Copied now, because the scans below move TokenText on to other tokens.
  std::string name(p.TokenText());
  auto kw = p.language().prefixes.find(makePrefixKey(name));
  if (kw != p.language().prefixes.end() && std::holds_alternative<std::string>(kw->first)) return kw->second(p);
  std::vector<EvaluablePtr> keys;
  for (;;) {
    int32_t tok = p.Scan();
    if (tok == '.') {
      if (p.Scan() != kIdent) return std::unexpected(p.Expected("field", {kIdent}));
      // A field name becomes a constant text key, so a.b and a["b"] build the same path.
      keys.push_back(p.ConstText(p.TokenText()));
    } else if (tok == '[') {
      auto key = p.ParseExpression();
      if (!key) return key;
      if (p.Scan() != ']') return std::unexpected(p.Expected("array key", {']'}));
      keys.push_back(std::move(*key));
    } else if (tok == '(') {
      auto args = parseArguments(p);
      if (!args) return std::unexpected(args.error());
      // The path gets a copy of name, since the next line moves the original into the call. A call
      // also ends the path: the loop is left here, so no further part can follow it.
      auto path = std::make_unique<VarNode>(name, std::move(keys));
      return checkDepth(std::make_unique<CallNode>(std::move(name), std::move(path), std::move(*args)));
    } else {
      // The token that ended the path is usually the operator or closing bracket that the caller
      // needs, so it is pushed back.
      p.Camouflage("variable");
      return p.Var(std::move(name), std::move(keys));
    }
  }
}

// A higher level binds tighter, so a + b * c multiplies first (150 over 120). Unlike in C, the bit
// operators bind tighter than comparisons, so a & 1 == 1 means (a & 1) == 1, and they share one
// level: a | b & c is (a | b) & c.
Language buildBase() {
  static constexpr std::pair<const char*, uint8_t> kPrecedences[] = {
      {"??", 0},  {"||", 20}, {"&&", 21}, {"==", 40}, {"!=", 40}, {">", 40},  {">=", 40},  {"<", 40},
      {"<=", 40}, {"=~", 40}, {"!~", 40}, {"in", 40}, {"^", 60},  {"&", 60},  {"|", 60},   {"<<", 90},
      {">>", 90}, {"+", 120}, {"-", 120}, {"*", 150}, {"/", 150}, {"%", 150}, {"**", 200},
  };
  std::vector<Language> parts;
  parts.push_back(PrefixExtension(kInt, parseNumber));
  parts.push_back(PrefixExtension(kFloat, parseNumber));
  parts.push_back(PrefixExtension(kString, parseString));
  parts.push_back(PrefixExtension(kChar, parseString));
  parts.push_back(PrefixExtension(kRawString, parseString));
  parts.push_back(PrefixExtension('(', parseParentheses));
  parts.push_back(PrefixMetaPrefix(kIdent, parseIdent));
  parts.push_back(Constant("true", Value::Boolean(true)));
  parts.push_back(Constant("false", Value::Boolean(false)));
  parts.push_back(InfixOperator("==", ops::EqArbitrary));
  parts.push_back(InfixOperator("!=", ops::NeArbitrary));
  for (const auto& [name, prec] : kPrecedences) parts.push_back(Precedence(name, prec));
  Language l;
  // Each round builds a new language from the result so far and the next part, then replaces l
  // with it.
  for (const auto& part : parts) l = NewLanguage({&l, &part});
  return l;
}

Language merged(std::initializer_list<Language> parts) {
  Language l;
  for (const auto& part : parts) l = NewLanguage({&l, &part});
  return l;
}

}  // namespace

const Language& Base() {
  // Built on first use and kept until the program ends, which matters because a Parser holds only
  // a reference to its language.
  static const Language kLanguage = buildBase();
  return kLanguage;
}

const Language& Arithmetic() {
  static const Language kLanguage = merged({
      Base(),
      InfixNumberOperator("+", ops::Add),
      InfixNumberOperator("-", ops::Sub),
      InfixNumberOperator("*", ops::Mul),
      InfixNumberOperator("/", ops::Div),
      InfixNumberOperator("%", ops::Mod),
      InfixNumberOperator(">", ops::Gt),
      InfixNumberOperator(">=", ops::Ge),
      InfixNumberOperator("<", ops::Lt),
      InfixNumberOperator("<=", ops::Le),
      InfixNumberOperator("==", ops::EqNumber),
      InfixNumberOperator("!=", ops::NeNumber),
      PrefixOperator("-", ops::Negate),
  });
  return kLanguage;
}

// Unlike Arithmetic and PropositionalLogic, this leaves out Base, so it brings operators but no
// literals, names or precedences; Full supplies those.
const Language& Bitmask() {
  static const Language kLanguage = merged({
      InfixNumberOperator("^", ops::Xor),
      InfixNumberOperator("&", ops::And),
      InfixNumberOperator("|", ops::Or),
      InfixNumberOperator("<<", ops::Shl),
      InfixNumberOperator(">>", ops::Shr),
      PrefixOperator("~", ops::Complement),
  });
  return kLanguage;
}

// "&&" and "||" are each given twice, as an early decision and as an operation; MakeInfix needs
// both to choose a LogicNode.
const Language& PropositionalLogic() {
  static const Language kLanguage = merged({
      Base(),
      PrefixOperator("!", ops::Not),
      InfixShortCircuit("&&", ops::AndShortCircuit),
      InfixBoolOperator("&&", ops::LogicalAnd),
      InfixShortCircuit("||", ops::OrShortCircuit),
      InfixBoolOperator("||", ops::LogicalOr),
      InfixBoolOperator("==", ops::EqBool),
      InfixBoolOperator("!=", ops::NeBool),
  });
  return kLanguage;
}

// Three of the parts contribute to "==": EqArbitrary, EqNumber and EqBool, for different operand
// kinds.
const Language& Full() {
  static const Language kLanguage = NewLanguage({&Base(), &Arithmetic(), &Bitmask(), &PropositionalLogic()});
  return kLanguage;
}

}  // namespace condexpr
