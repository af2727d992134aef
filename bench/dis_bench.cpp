// Lines per second of the disassembler over a mix of every page (what a front end's disassembly view
// asks for: a screenful of lines per stop).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/ramBus.h"
#include "z80/dis/z80disasm.h"

namespace {

void BM_Disassm(benchmark::State& state) {
  testsupport::VirtualRamBus bus;
  uint32_t x = 12345;
  for (auto& b : bus.mem) {
    x = x * 1103515245 + 12345;
    b = static_cast<uint8_t>(x >> 16);
  }
  auto dis = z80::dis::NewDisassembler(bus);
  uint16_t pc = 0;
  for (auto _ : state) {
    auto line = dis->Disassm(pc);
    benchmark::DoNotOptimize(line);
    pc = static_cast<uint16_t>(pc + 3);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Disassm);

}  // namespace

BENCHMARK_MAIN();
