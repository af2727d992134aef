// Time per 512x512 frame of the window raster, in both screen modes, over busy video memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ruzoz240/video.h"

namespace {

void BM_RenderFrame(benchmark::State& state) {
  ruzoz240::Frame frame;
  std::mt19937 rng(1);
  for (auto& b : frame.vram) b = static_cast<uint8_t>(rng());
  frame.colorMode = state.range(0) != 0;
  frame.palette = 3;
  frame.bgColor = 2;
  frame.vShift = 17;
  frame.hShift = 3;
  std::vector<uint32_t> raster(ruzoz240::kRasterSize * ruzoz240::kRasterSize);
  for (auto _ : state) {
    ruzoz240::RenderFrame(frame, raster.data());
    benchmark::DoNotOptimize(raster.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->ArgName("color")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
