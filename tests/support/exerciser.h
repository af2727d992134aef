#pragma once
// The Z80 instruction exerciser, a CP/M program kept outside the repository (TARVEL_CONFORMANCE_DIR).

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace testsupport {

inline constexpr const char* kExerciserPath = TARVEL_CONFORMANCE_DIR "/zexdoc.com";

// The program's bytes; empty when it is not there.
inline std::vector<uint8_t> LoadExerciser() {
  std::ifstream in(kExerciserPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lays memory out as the program expects from CP/M: the program at 0100h, at 0005h a BDOS entry that
// only returns (the caller watches for calls to it), and at 0006h the top of the program's memory,
// F000h, where it puts its stack.
inline void PlaceExerciser(std::array<uint8_t, 0x10000>& mem, const std::vector<uint8_t>& image) {
  mem.fill(0);
  std::copy(image.begin(), image.end(), mem.begin() + 0x100);
  mem[0x0005] = 0xC9;
  mem[0x0006] = 0x00;
  mem[0x0007] = 0xF0;
}

// A bare core over that memory at the program's start: PC at 0100h, SP at F000h.
template <class Core>
void StartExerciser(Core& cpu) {
  auto s = cpu.GetState();
  s.PC = 0x0100;
  s.SP = 0xF000;
  cpu.SetState(s);
}

// The same layout in the whole computer: all RAM mapped (configuration 10h), memory cleared, the program
// and page zero written through the bus, then a processor reset with PC at 0100h and SP at F000h.
template <class Computer>
void PlaceExerciserInComputer(Computer& c, const std::vector<uint8_t>& image) {
  c.IOWrite(0xC3, 0x80);
  c.IOWrite(0xC1, 0x10);  // all RAM
  for (int a = 0; a < 0x10000; ++a) c.MemWrite(static_cast<uint16_t>(a), 0);
  c.SetRamBytes(image);
  c.MemWrite(0x0005, 0xC9);
  c.MemWrite(0x0006, 0x00);
  c.MemWrite(0x0007, 0xF0);
  c.Reset();
  auto s = c.GetCPUState();
  s.PC = 0x0100;
  s.SP = 0xF000;
  c.SetCPUState(s);
}

}  // namespace testsupport
