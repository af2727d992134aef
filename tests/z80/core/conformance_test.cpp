// Runs the instruction exerciser, a CP/M program, over a plain 64 KB RAM with a stub BDOS. The
// exerciser prints one line per instruction group; every group has to report OK.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/exerciser.h"
#include "support/ramBus.h"
#include "z80/core/cpuImpl.h"

namespace {

TEST(Conformance, ExerciserReportsEveryGroupOk) {
  const std::vector<uint8_t> image = testsupport::LoadExerciser();
  if (image.empty()) GTEST_SKIP() << "exerciser not found at " << testsupport::kExerciserPath;
  ASSERT_LE(image.size(), 0xF000u - 0x100u);

  testsupport::RamBus bus;
  testsupport::PlaceExerciser(bus.mem, image);  // the harness prints at the BDOS entry before its RET
  z80::core::Z80T<testsupport::RamBus> cpu(bus);
  testsupport::StartExerciser(cpu);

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
