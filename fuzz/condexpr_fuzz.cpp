// Compiles arbitrary condition texts, as typed (through the breakpoint rewrite) and as written in the
// language itself, and evaluates them against a context made from the input.
//
// Input: 24 bytes of context (registers, flags, presence bits, whether memory can be read, which route),
// then the text.

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "condexpr/language.h"
#include "condexpr/unicode.h"
#include "debug/breakpoint/breakpoint.h"
#include "logger/logger.h"

namespace {

uint8_t memory[0x10000];

// The rewrite exactly as described, each search from the start of the text: the resuming searches of
// patchExpression must give the same text.
std::string referencePatch(std::string_view text) {
  static const RE2 andMatch(R"(\s+AND\s+)"), orMatch(R"(\s+OR\s+)"), hexHMatch(R"(([[:xdigit:]]+)H)"),
      eqMatch(R"(([^=><!])=([^=]))");
  std::string s = condexpr::unicode::ToUpper(text);
  RE2::GlobalReplace(&s, andMatch, " && ");
  RE2::GlobalReplace(&s, orMatch, " || ");
  while (RE2::Replace(&s, hexHMatch, R"(0x\1)")) {
  }
  while (RE2::Replace(&s, eqMatch, R"(\1==\2)")) {
  }
  for (auto [from, to] : {std::pair<std::string_view, std::string_view>{"NOT", "!"}, {"<>", "!="}}) {
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  }
  return s;
}

uint8_t readMem(void*, uint16_t a) {
  return memory[a];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    logger::SetSink([](std::string_view) {});
    // Hit writes evaluation errors to standard output; libFuzzer reports on standard error.
    (void)std::freopen("/dev/null", "w", stdout);
    for (size_t i = 0; i < sizeof memory; ++i) memory[i] = static_cast<uint8_t>(i * 7);
    return true;
  }();
  (void)quiet;
  constexpr size_t kHeader = 24;
  if (size < kHeader) return 0;
  condexpr::Context ctx;
  ctx.a = data[0], ctx.b = data[1], ctx.c = data[2], ctx.d = data[3], ctx.e = data[4], ctx.h = data[5];
  ctx.l = data[6], ctx.f = data[7];
  ctx.aAlt = data[8], ctx.bAlt = data[9], ctx.cAlt = data[10], ctx.dAlt = data[11];
  ctx.pc = static_cast<uint16_t>(data[12] | data[13] << 8);
  ctx.sp = static_cast<uint16_t>(data[14] | data[15] << 8);
  ctx.ix = static_cast<uint16_t>(data[16] | data[17] << 8);
  ctx.iy = static_cast<uint16_t>(data[18] | data[19] << 8);
  uint32_t present;
  std::memcpy(&present, data + 20, 4);
  ctx.present = present;
  if (present & 0x80000000u) {
    ctx.readMem = readMem;
  }
  const std::string_view text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

  if (present & 0x40000000u) {
    auto bp = debug::breakpoint::NewBreakpoint(text);
    if (bp) {
      bp->SetEnabled(true);
      (void)bp->Hit(ctx);
    }
    if (debug::breakpoint::patchExpression(text) != referencePatch(text)) __builtin_trap();
  }
  auto e = condexpr::Full().NewEvaluable(text);
  if (!e) return 0;
  (void)(*e)->EvalBool(&ctx);
  (void)(*e)->EvalString(&ctx);
  (void)(*e)->EvalUint(nullptr);
  return 0;
}
