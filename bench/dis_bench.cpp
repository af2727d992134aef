// Lines per second of the disassembler over a mix of every page (what a front end's disassembly view
// asks for: a screenful of lines per stop).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "z80/dis/z80disasm.h"

namespace {

class Bus : public z80::MemIoRW {
 public:
  std::array<uint8_t, 65536> mem{};
  uint8_t MemRead(uint16_t a) override { return mem[a]; }
  void MemWrite(uint16_t a, uint8_t v) override { mem[a] = v; }
  uint8_t M1MemRead(uint16_t a) override { return mem[a]; }
  uint8_t IORead(uint16_t) override { return 0xFF; }
  void IOWrite(uint16_t, uint8_t) override {}
};

void BM_Disassm(benchmark::State& state) {
  Bus bus;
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
