// Compiles arbitrary condition texts, as typed (through the breakpoint rewrite) and as written in the
// language itself, and evaluates them against a context made from the input.
//
// Input: 24 bytes of context (registers, flags, presence bits, whether memory can be read, which route),
// then the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "condexpr/language.h"
#include "debug/breakpoint/breakpoint.h"
#include "logger/logger.h"

namespace {

uint8_t memory[0x10000];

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
    (void)debug::breakpoint::patchExpression(text);
  }
  auto e = condexpr::Full().NewEvaluable(text);
  if (!e) return 0;
  (void)(*e)->EvalBool(&ctx);
  (void)(*e)->EvalString(&ctx);
  (void)(*e)->EvalUint(nullptr);
  return 0;
}
