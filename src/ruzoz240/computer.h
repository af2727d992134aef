#pragma once
// The emulated Okean-240.2: processor core, banked memory, the four chips, the port latches and the video
// registers. It is the processor's bus. Not thread-safe by itself: see ruzoz240/machine.h for the lock.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"
#include "condexpr/context.h"
#include "config/config.h"
#include "debug/debuger.h"
#include "ruzoz240/fdc/fdc.h"
#include "ruzoz240/memory.h"
#include "ruzoz240/pic/pic.h"
#include "ruzoz240/pit/pit.h"
#include "ruzoz240/usart/usart.h"
#include "ruzoz240/video.h"
#include "z80/core/cpu.h"
#include "z80/cpu.h"

namespace ruzoz240 {

// One step's outcome: (t, 0, 0) ordinary; (0, n, 0) numbered breakpoint n stopped before the instruction;
// (t, address, kind) a memory breakpoint matched an access of the executed instruction.
struct DoResult {
  uint32_t tstates = 0;
  uint16_t value = 0;
  uint8_t kind = 0;

  bool operator==(const DoResult&) const = default;
};

inline constexpr uint32_t kNormalCPUFrequency = 2'500'000;
inline constexpr uint32_t kFullSpeedCPUFrequency = 50'000'000;
inline constexpr size_t kSnapshotMemoryChars = 2 * 0x10000;
// A saved snapshot is about 130 KB; even written with every character escaped it stays below this.
inline constexpr size_t kSnapshotFileLimit = 4 << 20;

class ComputerType final : public z80::MemIoRW {
 public:
  // Use NewComputer.
  ComputerType(const config::TarvelConfig& config, debug::Debugger& debugger);
  ComputerType(const ComputerType&) = delete;
  ComputerType& operator=(const ComputerType&) = delete;

  // The bus.
  uint8_t MemRead(uint16_t address) final { return memory.MemRead(address); }
  uint8_t M1MemRead(uint16_t address) final { return memory.M1MemRead(address); }
  void MemWrite(uint16_t address, uint8_t value) final { memory.MemWrite(address, value); }
  // Only the port's low byte selects the device.
  uint8_t IORead(uint16_t port) final;
  void IOWrite(uint16_t port, uint8_t value) final;

  // One instruction (or, in step mode, what the debugger allows).
  DoResult Do();
  // One clock of the interval timer.
  void TimerClk() { TimerClks(1); }
  // n clocks in a row with nothing in between: the same as n TimerClk calls. Channel 0 raises request 4,
  // channel 1 clocks the serial interface; nothing else sees the clocks, and raising a request twice is
  // raising it once, so a whole run folds into counts. Inline: the pacing loop calls it before nearly
  // every instruction.
  void TimerClks(uint32_t n) {
    if (pit.Ticks(0, n) != 0) pic.SetIRQ(4);
    usart.Ticks(pit.Ticks(1, n));
  }
  // The processor and the two counters only; memory, mapping, latches, video and chips stay.
  void Reset();

  uint64_t Cycles() const { return cycles; }
  uint64_t TStatesPartial() const { return tstatesPartial; }
  void ResetTStatesPartial() { tstatesPartial = 0; }
  uint32_t CPUFrequency() const { return cpuFrequency; }
  void SetCPUFrequency(uint32_t hz) { cpuFrequency = hz; }

  z80::CPU GetCPUState() const { return cpu.GetState(); }
  void SetCPUState(const z80::CPU& state) { cpu.SetState(state); }
  // "Off", "Step" or "Run".
  std::string_view DebuggerState() const;

  // Drive 0 is B, 1 is C; the controller's errors come back unchanged.
  common::Error LoadFloppy(int drive);
  common::Error SaveFloppy(int drive);
  void SetSerialBytes(std::span<const uint8_t> bytes);
  void SetRamBytes(std::span<const uint8_t> bytes) { memory.SetRamBytes(bytes); }

  // Keyboard: one code latch (port 40h) and interrupt request 1; a new key overwrites the latch.
  void PutKey(std::string_view keyName);
  void PutRune(char32_t character);
  void PutCtrlKey(uint8_t code);

  // Video.
  Color GetPixel(uint16_t x, uint16_t y) const { return PixelColor(vRAM->memory.data(), VideoRegisters(), x, y); }
  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }
  VideoRegs VideoRegisters() const { return {colorMode, palette, bgColor, vShift, hShift}; }
  const RamBlock& VideoBlock() const { return *vRAM; }

  // Snapshots of the registers and the visible 64 KB. A load that fails changes nothing.
  common::Error SaveSnapshot(const std::string& fileName) const;
  common::Error LoadSnapshot(const std::string& fileName);
  // The same from a snapshot's text.
  common::Error LoadSnapshotText(std::string_view text);
  // Writes the visible bytes start .. start+length-1 to "dump.dat"; outcomes are logged.
  void Dump(uint16_t start, uint16_t length) const;

  // For the debugger's step path, the tests and the remote commands.
  z80::core::Z80T<ComputerType>& Cpu() { return cpu; }
  const z80::core::Z80T<ComputerType>& Cpu() const { return cpu; }
  Memory& Mem() { return memory; }
  const Memory& Mem() const { return memory; }
  debug::Debugger& Dbg() { return debugger; }
  pic::I8259& Pic() { return pic; }
  pit::I8253& Pit() { return pit; }
  usart::I8251& Usart() { return usart; }
  fdc::FloppyDriveController& Fdc() { return *fdc; }
  uint8_t IOPort(uint8_t port) const { return ioPorts[port]; }
  bool DD17EnableOut() const { return dd17EnableOut; }

  // The breakpoint conditions' view of the registers and memory (defined with the step-mode path).
  condexpr::Context getContext();

  std::string memoryAsHexStr() const;
  common::Error restoreMemoryFromHex(std::string_view text);

 private:
  // The step-mode path; lives in computer_debug.cpp with the debugger's logic.
  DoResult doStepMode();
  // Adds an executed instruction's T-states to both counters.
  void addTStates(uint32_t t) {
    cycles += t;
    tstatesPartial += t;
  }

  z80::core::Z80T<ComputerType> cpu;
  Memory memory;
  std::array<uint8_t, 256> ioPorts{};
  uint64_t cycles = 0;
  uint64_t tstatesPartial = 0;
  bool dd17EnableOut = false;
  bool colorMode = false;
  int screenWidth = kMonoWidth;
  int screenHeight = kScreenHeight;
  const RamBlock* vRAM = nullptr;
  uint8_t palette = 0;
  uint8_t bgColor = 0;
  pit::I8253 pit;
  usart::I8251 usart;
  pic::I8259 pic;
  std::unique_ptr<fdc::FloppyDriveController> fdc;
  uint8_t vShift = 0;
  uint8_t hShift = 0;
  uint32_t cpuFrequency = kNormalCPUFrequency;
  debug::Debugger& debugger;
};

// Builds the machine: memory from the configured ROM images (a missing or short image ends the process
// with a level F line), the core in its reset state, the chips in their power-on state.
std::unique_ptr<ComputerType> NewComputer(const config::TarvelConfig& config, debug::Debugger& debugger);

}  // namespace ruzoz240

extern template class z80::core::Z80T<ruzoz240::ComputerType>;
