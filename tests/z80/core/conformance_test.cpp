// Runs the instruction exerciser, a CP/M program, over a plain 64 KB RAM with a stub BDOS. The
// exerciser prints one line per instruction group; every group has to report OK.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "z80/core/cpu_impl.h"

namespace {

struct RamBus {
  std::array<uint8_t, 65536> mem{};
  uint8_t MemRead(uint16_t addr) { return mem[addr]; }
  void MemWrite(uint16_t addr, uint8_t v) { mem[addr] = v; }
  uint8_t IORead(uint16_t) { return 0xFF; }
  void IOWrite(uint16_t, uint8_t) {}
};

TEST(Conformance, ExerciserReportsEveryGroupOk) {
  const std::string path = TARVEL_SOURCE_DIR "/../shared/conformance/zexdoc.com";
  std::ifstream in(path, std::ios::binary);
  if (!in) GTEST_SKIP() << "exerciser not found at " << path;
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(image.empty());
  ASSERT_LE(image.size(), 0xF000u - 0x100u);

  RamBus bus;
  std::copy(image.begin(), image.end(), bus.mem.begin() + 0x100);
  bus.mem[0x0005] = 0xC9;  // BDOS: RET after the harness has printed
  bus.mem[0x0006] = 0x00;  // the word at 0006h is the top of the program's memory: its stack
  bus.mem[0x0007] = 0xF0;

  z80::core::Z80T<RamBus> cpu(bus);
  z80::CPU state = cpu.GetState();
  state.PC = 0x0100;
  state.SP = 0xF000;
  cpu.SetState(state);

  std::string output;
  auto print = [&output](char ch) {
    output += ch;
    std::fputc(ch, stdout);
    if (ch == '\n') std::fflush(stdout);
  };
  uint64_t steps = 0;
  while (cpu.PC() != 0x0000) {
    if (cpu.PC() == 0x0005) {
      const z80::CPU s = cpu.GetState();
      if (s.C == 2) {
        print(static_cast<char>(s.E));
      } else if (s.C == 9) {
        for (uint16_t a = static_cast<uint16_t>(s.D << 8 | s.E); bus.mem[a] != '$'; ++a) {
          print(static_cast<char>(bus.mem[a]));
        }
      }
    }
    cpu.RunInstruction();
    ++steps;
  }
  std::fflush(stdout);

  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
  EXPECT_NE(output.find("Tests complete"), std::string::npos) << output;
  // The exerciser has 67 groups, each ending its line with "OK" on success.
  size_t oks = 0;
  for (size_t at = output.find("  OK\n"); at != std::string::npos; at = output.find("  OK\n", at + 1)) ++oks;
  EXPECT_EQ(oks, 67u) << output;
  std::printf("\n%llu instructions\n", static_cast<unsigned long long>(steps));
}

}  // namespace
