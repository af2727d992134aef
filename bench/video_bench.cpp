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

// What the window does for a frame in which the cursor blinked: compare with the shown frame, then render
// only the changed rows (an 8-line cell in one byte column), against a whole render above.
void BM_ChangedRowsOnly(benchmark::State& state) {
  ruzoz240::Frame shown;
  std::mt19937 rng(1);
  for (auto& b : shown.vram) b = static_cast<uint8_t>(rng());
  shown.vShift = 17;
  ruzoz240::Frame now = shown;
  for (int line = 100; line < 108; ++line) now.vram[20 * 256 + line] ^= 0xFF;
  std::vector<uint32_t> raster(ruzoz240::kRasterSize * ruzoz240::kRasterSize);
  size_t rows = 0;
  for (auto _ : state) {
    const auto changed = ruzoz240::ChangedRows(shown, now);
    for (int y = 0; y < ruzoz240::kScreenHeight; ++y) {
      if (changed[static_cast<size_t>(y)]) ruzoz240::RenderRows(now, raster.data(), y, y + 1);
    }
    rows = changed.count();
    benchmark::DoNotOptimize(raster.data());
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ChangedRowsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
