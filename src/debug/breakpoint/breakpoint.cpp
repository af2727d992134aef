/*
 * Turns the text of a breakpoint into one of three forms and tests it against a context.
 * NewBreakpoint recognises two simple comparisons by pattern, one on PC and one on SP, and keeps
 * just an address for them; other texts are rewritten by patchExpression into the syntax of the
 * condition language and compiled by SetExpression. Hit compares the register for the simple
 * forms; for a condition it tries the flat code first and falls back on the compiled expression.
 */
#include "debug/breakpoint/breakpoint.h"

#include <fmt/format.h>
#include <re2/re2.h>

#include <cstdio>

#include "condexpr/language.h"
#include "condexpr/unicode.h"
#include "logger/logger.h"

namespace debug::breakpoint {

namespace {

// The patterns, built on first use and read-only afterwards.
struct Patterns {
  RE2 andMatch{R"(\s+AND\s+)"};
  RE2 orMatch{R"(\s+OR\s+)"};
  RE2 hexHMatch{R"(([[:xdigit:]]+)H)"};
  // Asking for a character that is no operator on either side leaves "<=", ">=", "!=" and "=="
  // alone.
  RE2 eqMatch{R"(([^=><!])=([^=]))"};
  // Matched against the text as typed, not upper-cased: "PC=100h" takes the short form, while
  // "PC=100H" is compiled as a condition.
  RE2 pcMatch{R"(^PC=[[:xdigit:]]+h$)"};
  RE2 spMatch{R"(^SP>=[[:xdigit:]]+$)"};
};

const Patterns& patterns() {
  static const Patterns kPatterns;
  return kPatterns;
}

void replaceAllText(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  size_t pos = 0;
  // Continues after each match in the source, so inserted text is not searched again. from must
  // not be empty, or pos would never move.
  for (size_t at; (at = s.find(from, pos)) != std::string::npos; pos = at + from.size()) {
    out.append(s, pos, at - pos);
    out.append(to);
  }
  out.append(s, pos, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string patchExpression(std::string_view text) {
  const Patterns& p = patterns();
  // Comes first because the patterns and the "NOT" below are in capitals.
  std::string s = condexpr::unicode::ToUpper(text);
  RE2::GlobalReplace(&s, p.andMatch, " && ");
  RE2::GlobalReplace(&s, p.orMatch, " || ");
  // One match at a time, each search as if from the start of the new text. Nothing before the last
  // replacement can match afterwards (an "0x" or a "==" it put there blocks any match running into it),
  // so each search resumes where one could begin: after "0x" (its digits may meet a later H), or at the
  // character that followed the "=". That keeps long texts from costing a search per match.
  re2::StringPiece m[3];
  for (size_t from = 0; p.hexHMatch.Match(s, from, s.size(), RE2::UNANCHORED, m, 2);) {
    // m points into s, so everything needed from the match is copied out before s changes.
    const size_t at = static_cast<size_t>(m[0].data() - s.data());
    std::string replacement = "0x";
    replacement.append(m[1].data(), m[1].size());
    s.replace(at, m[0].size(), replacement);
    from = at + 2;
  }
  // Runs on the result of the hexadecimal step: "a=3fh" has become "A=0x3F" by now and ends as
  // "A==0x3F".
  for (size_t from = 0; p.eqMatch.Match(s, from, s.size(), RE2::UNANCHORED, m, 3);) {
    const size_t at = static_cast<size_t>(m[0].data() - s.data());
    std::string replacement(m[1].data(), m[1].size());
    replacement += "==";
    replacement.append(m[2].data(), m[2].size());
    from = at + m[1].size() + 2;
    s.replace(at, m[0].size(), replacement);
  }
  replaceAllText(s, "NOT", "!");
  replaceAllText(s, "<>", "!=");
  return s;
}

common::Result<uint16_t> getSecondUint16(std::string_view param, char sep) {
  const size_t first = param.find(sep);
  if (first == std::string_view::npos) return common::fail(fmt::format("parsing \"{}\": invalid syntax", param));
  std::string_view piece = param.substr(first + 1);
  // Without a second separator find gives npos and the piece runs to the end: "PC=100h" yields
  // "100h".
  piece = piece.substr(0, piece.find(sep));
  common::Result<uint64_t> n;
  if (piece.ends_with('h') || piece.ends_with('H')) {
    if (piece.ends_with('H')) piece.remove_suffix(1);
    if (piece.ends_with('h')) piece.remove_suffix(1);
    // The suffix already says hexadecimal, so base 16 is given outright: "100h" is 256. The limit
    // of 16 bits makes the narrowing below lossless.
    n = condexpr::ParseUint(piece, 16, 16);
  } else {
    n = condexpr::ParseUint(piece, 0, 16);
  }
  if (!n) return std::unexpected(n.error());
  return static_cast<uint16_t>(*n);
}

uint16_t getUint16(uint8_t slot, const Context& ctx) {
  const condexpr::Value v = ctx.Get(slot);
  switch (v.kind) {
    case condexpr::Kind::Uint8:
    case condexpr::Kind::Uint16:
    case condexpr::Kind::Uint64:
    // Wider numbers keep their low 16 bits: 0x12345 gives 0x2345.
    case condexpr::Kind::Uint: return static_cast<uint16_t>(v.u);
    case condexpr::Kind::Nil: LOG_E("Variable {} not found in context!", condexpr::SlotName(slot)); return 0;
    default: LOG_E("Unknown type {} for variable {}", condexpr::ToText(v), condexpr::SlotName(slot)); return 0;
  }
}

common::Result<Breakpoint> NewBreakpoint(std::string_view expr) {
  Breakpoint bp;
  bp.cond = std::string(condexpr::unicode::TrimSpace(expr));
  const Patterns& p = patterns();
  // The patterns are anchored at both ends, so they depend on the trimming above. cond keeps the
  // trimmed text, not the patched one.
  if (RE2::PartialMatch(bp.cond, p.pcMatch) || RE2::PartialMatch(bp.cond, p.spMatch)) {
    const bool pc = bp.cond[0] == 'P';
    auto addr = getSecondUint16(bp.cond, '=');
    if (!addr) return std::unexpected(addr.error());
    bp.bpType = pc ? BreakpointType::PC : BreakpointType::SP;
    bp.addr = *addr;
    return bp;
  }
  const std::string patched = patchExpression(bp.cond);
  LOG_D("Original Expression: '{}'", bp.cond);
  LOG_D(" Patched Expression: '{}'", patched);
  if (auto err = bp.SetExpression(patched)) return std::unexpected(err);
  return bp;
}

common::Error Breakpoint::SetExpression(std::string_view expression) {
  auto e = condexpr::Full().NewEvaluable(expression);
  if (!e) {
    LOG_E("Illegal expression{}", e.error().message());
    // Returns before any member is changed, so a refused expression leaves the breakpoint as it
    // was.
    return e.error();
  }
  eval = std::move(*e);
  // Built from the eval just stored, so it must follow that assignment, and the two must be
  // replaced together.
  flat = condexpr::FlatCode::From(*eval);
  bpType = BreakpointType::Condition;
  return {};
}

bool Breakpoint::Hit(const Context& ctx) const {
  if (!enabled) return false;
  switch (bpType) {
    case BreakpointType::PC:
      // The field is read directly when the context has the register; otherwise getUint16 supplies
      // the value, and that is compared in the same way.
      if ((ctx.has(condexpr::kPC) ? ctx.pc : getUint16(condexpr::kPC, ctx)) != addr) return false;
      LOG_D("Breakpoint Hit PC={:04X}", addr);
      return true;
    case BreakpointType::SP:
      // Hits at the address and above: with addr 0x0100, an SP of 0x0100 hits and 0x00FF does not.
      if ((ctx.has(condexpr::kSP) ? ctx.sp : getUint16(condexpr::kSP, ctx)) < addr) return false;
      LOG_D("Breakpoint Hit SP>={:04X}", addr);
      return true;
    default: {
      if (!eval) return false;
      bool holds = false;
      // The return value says whether the flat code reached an answer, and holds is that answer.
      // On false the full evaluator decides.
      if (flat && flat->Test(ctx, holds)) return holds;
      common::Error err;
      if (!eval->Test(&ctx, holds, err)) {
        // Straight to standard output, one line per failing evaluation.
        fmt::print(stdout, "{}\n", err.message());
        std::fflush(stdout);
        // An evaluation that fails counts as no hit.
        return false;
      }
      return holds;
    }
  }
}

}  // namespace debug::breakpoint
