// The chips' hot paths: timer clocks, serial status polling and receive, floppy data transfers.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logger/logger.h"
#include "machine/files.h"
#include "ruzoz240/fdc/fdc.h"
#include "ruzoz240/pic/pic.h"
#include "ruzoz240/pit/pit.h"
#include "ruzoz240/usart/usart.h"

namespace {

// One timer clock of the emulator loop: both running channels ticked and tested.
void BM_PitClockTwoChannels(benchmark::State& state) {
  ruzoz240::pit::I8253 pit;
  pit.Configure(0x36);
  // The low byte of the count goes in first, then the high byte, so channel 0 divides by 7500h
  // (29952) while channel 1 below gets 000Dh (13) and comes round far more often.
  pit.Load(0, 0x00);
  pit.Load(0, 0x75);
  pit.Configure(0x76);
  pit.Load(1, 0x0D);
  pit.Load(1, 0x00);
  // Summing the results and handing the sum over after the loop keeps the compiler from dropping
  // the Fired calls.
  unsigned fires = 0;
  for (auto _ : state) {
    pit.Tick(0);
    fires += pit.Fired(0);
    pit.Tick(1);
    fires += pit.Fired(1);
  }
  benchmark::DoNotOptimize(fires);
}
BENCHMARK(BM_PitClockTwoChannels);

void BM_PicRaiseAndRead(benchmark::State& state) {
  ruzoz240::pic::I8259 pic;
  for (auto _ : state) {
    // Nothing acknowledges the request between passes, so later passes raise the same line again.
    pic.SetIRQ(4);
    benchmark::DoNotOptimize(pic.IRR());
  }
}
BENCHMARK(BM_PicRaiseAndRead);

void BM_UsartStatusPoll(benchmark::State& state) {
  ruzoz240::usart::I8251 s;
  std::vector<uint8_t> text(44000, 0x3A);
  // The loop polls without ever receiving, so no pass takes a byte from this queue.
  s.SetRxBytes(text);
  for (auto _ : state) benchmark::DoNotOptimize(s.Status());
}
BENCHMARK(BM_UsartStatusPoll);

// Receiving the whole start-up text, one byte per port read (each read writes its debug line).
void BM_UsartReceiveStartUpText(benchmark::State& state) {
  // The sink discards the debug lines, so no terminal or file output enters the timing.
  logger::SetSink([](std::string_view) {});
  std::vector<uint8_t> text(43804, 0x3A);
  for (auto _ : state) {
    // The inner loop drains the receiver, so each pass needs a fresh one; building and filling it
    // is timed too.
    ruzoz240::usart::I8251 s;
    s.SetRxBytes(text);
    // After a reset the 8251 takes the first control byte as its mode and the next as a command,
    // so this order matters; bit 2 of 05h enables the receiver.
    s.Command(0x4E);
    s.Command(0x05);
    while (s.Status() & ruzoz240::usart::I8251::kRxReady) benchmark::DoNotOptimize(s.Receive());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  logger::SetSink(nullptr);
}
BENCHMARK(BM_UsartReceiveStartUpText)->Unit(benchmark::kMillisecond);

void BM_FdcReadSector(benchmark::State& state) {
  auto fdc = ruzoz240::fdc::NewFDC();
  fdc->SetFloppy(0x04);
  fdc->SetTrackNo(10);
  fdc->SetSectorNo(3);
  for (auto _ : state) {
    // Track and sector are set once, before the loop, so each command relies on them still
    // holding.
    fdc->SetCmd(0x80);
    while (fdc->Drq()) benchmark::DoNotOptimize(fdc->Data());
  }
  state.SetBytesProcessed(state.iterations() * 512);
}
BENCHMARK(BM_FdcReadSector);

void BM_FdcReadSectors(benchmark::State& state) {
  auto fdc = ruzoz240::fdc::NewFDC();
  fdc->SetFloppy(0x04);
  fdc->SetTrackNo(10);
  fdc->SetSectorNo(1);
  for (auto _ : state) {
    fdc->SetCmd(0x90);
    while (fdc->Drq()) benchmark::DoNotOptimize(fdc->Data());
  }
  // The figure assumes nine sectors of 512 bytes per command, 4608 in all; the bytes actually read
  // are not counted.
  state.SetBytesProcessed(state.iterations() * 9 * 512);
}
BENCHMARK(BM_FdcReadSectors);

void BM_FdcWriteSector(benchmark::State& state) {
  auto fdc = ruzoz240::fdc::NewFDC();
  fdc->SetFloppy(0x04);
  fdc->SetTrackNo(10);
  fdc->SetSectorNo(3);
  for (auto _ : state) {
    fdc->SetCmd(0xA0);
    // The count must match the sector size, as Drq is not consulted here; the cast wraps, so byte
    // 256 is 0 again.
    for (int i = 0; i < 512; ++i) fdc->SetData(static_cast<uint8_t>(i));
  }
  state.SetBytesProcessed(state.iterations() * 512);
}
BENCHMARK(BM_FdcWriteSector);

void BM_FloppyLoadAndSave(benchmark::State& state) {
  logger::SetSink([](std::string_view) {});
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char templ[] = "/tmp/chips-bench-XXXXXX";
  const std::string dir = mkdtemp(templ);
  const std::string file = dir + "/b.img";
  auto fdc = ruzoz240::fdc::NewFDC();
  ruzoz240::fdc::Disk disk = fdc->Sectors(0);
  for (auto _ : state) {
    // A true result means failure. Saving comes first, so that the load has a file to read.
    if (machine::saveFloppy(disk, file)) state.SkipWithError("save failed");
    if (machine::loadFloppy(disk, file)) state.SkipWithError("load failed");
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<int64_t>(ruzoz240::fdc::kDiskBytes));
  std::filesystem::remove_all(dir);
  logger::SetSink(nullptr);
}
BENCHMARK(BM_FloppyLoadAndSave)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
