#pragma once
// The emulated Okean-240.2: processor core, banked memory, the four chips, the port latches and the video
// registers. It is the processor's bus. It takes and gives bytes (ROM images, disk sectors, snapshot
// records): no files, no configuration, and no debugger beyond the step hook one may install. Not
// thread-safe by itself: machine/machine.h holds it under the machine lock; the debugger, the machine
// and the tests call it.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ruzoz240/fdc/fdc.h"
#include "ruzoz240/memory.h"
#include "ruzoz240/pic/pic.h"
#include "ruzoz240/pit/pit.h"
#include "ruzoz240/snapshot.h"
#include "ruzoz240/usart/usart.h"
#include "ruzoz240/video.h"
#include "z80/core/cpu.h"
#include "z80/cpu.h"

namespace ruzoz240 {

// What one step of the machine did: (t, 0, 0) an instruction of t T-states ran; (0, n, 0) numbered
// breakpoint n holds and the instruction was not run; (t, address, kind) the instruction ran and one of
// its accesses matched a memory breakpoint; (0, 0, 0) in step mode, no step was due.
struct DoResult {
  uint32_t tstates = 0;
  uint16_t value = 0;
  uint8_t kind = 0;

  bool operator==(const DoResult&) const = default;
};

class ComputerType;

// Who owns a step: with a hook installed, Do hands the whole step to it (the debugger's step modes);
// without one, Do runs the instruction itself.
struct StepHook {
  DoResult (*step)(void* context, ComputerType& computer) = nullptr;
  void* context = nullptr;
};

inline constexpr uint32_t kNormalCPUFrequency = 2'500'000;
// Host keys waiting for the running program: about a minute of fast typing, or a long paste.
inline constexpr size_t kKeyQueueSize = 4096;
// A key whose request the program took without reading the key is announced again after 100 ms of the
// machine's time.
inline constexpr uint64_t kKeyWaitTStates = kNormalCPUFrequency / 10;
inline constexpr uint32_t kFullSpeedCPUFrequency = 50'000'000;

class ComputerType final : public z80::MemIoRW {
 public:
  // Use NewComputer.
  explicit ComputerType(const RomImages& roms);
  ComputerType(const ComputerType&) = delete;
  ComputerType& operator=(const ComputerType&) = delete;

  // The bus.
  uint8_t MemRead(uint16_t address) final { return memory.MemRead(address); }
  uint8_t M1MemRead(uint16_t address) final { return memory.M1MemRead(address); }
  void MemWrite(uint16_t address, uint8_t value) final { memory.MemWrite(address, value); }
  // Only the port's low byte selects the device.
  uint8_t IORead(uint16_t port) final;
  void IOWrite(uint16_t port, uint8_t value) final;

  // One instruction, or what the installed step hook makes of the step. Inline, so that a caller's loop
  // tests for the hook and calls the step it takes directly.
  DoResult Do() {
    if (stepHook.step != nullptr) [[unlikely]]
      return stepHook.step(stepHook.context, *this);
    return DoPlain();
  }
  // One instruction, whatever hook is installed.
  DoResult DoPlain();
  void SetStepHook(StepHook hook) { stepHook = hook; }
  const StepHook& Hook() const { return stepHook; }
  // One clock of the interval timer.
  void TimerClk() { TimerClks(1); }
  // n clocks in a row with nothing in between: the same as n TimerClk calls. Channel 0 raises request 4,
  // channel 1 clocks the serial interface, and a waiting key is let in; nothing else sees the clocks,
  // raising a request twice is raising it once, and a key let in waits for the program (no instruction
  // runs within the run), so a whole run folds into counts and one look at the key queue. Inline: the
  // pacing loop calls it before nearly every instruction.
  void TimerClks(uint32_t n) {
    if (pit.Ticks(0, n) != 0) pic.SetIRQ(4);
    usart.Ticks(pit.Ticks(1, n));
    if (keyCount != 0) nextKey();
  }
  // The processor and the two counters only; memory, mapping, latches, video and chips stay.
  void Reset();
  // Power off and on: everything as NewComputer made it (the ROM blocks as loaded, the key queue empty),
  // with the serial receiver holding `serialText` again, as start-up leaves it. The drives keep their
  // disks; the step hook and the reported frequency are the host's and stay.
  void PowerOn(std::span<const uint8_t> serialText);

  uint64_t Cycles() const { return cycles; }
  uint64_t TStatesPartial() const { return tstatesPartial; }
  void ResetTStatesPartial() { tstatesPartial = 0; }
  // Adds an executed instruction's T-states to both counters (Do does; so does the debugger's step path,
  // which runs the instruction itself).
  void AddTStates(uint32_t t) {
    cycles += t;
    tstatesPartial += t;
  }
  uint32_t CPUFrequency() const { return cpuFrequency; }
  void SetCPUFrequency(uint32_t hz) { cpuFrequency = hz; }

  z80::CPU GetCPUState() const { return cpu.GetState(); }
  void SetCPUState(const z80::CPU& state) { cpu.SetState(state); }
  void SetSerialBytes(std::span<const uint8_t> bytes);
  void SetRamBytes(std::span<const uint8_t> bytes) { memory.SetRamBytes(bytes); }

  // Keyboard: one code latch (port 40h) and interrupt request 1. Host keys wait in a queue of
  // kKeyQueueSize and reach the latch one at a time, each raising request 1, the next one once the
  // running program has read port 40h: a key is never replaced before it is read. When the program took
  // the request without reading the key, the request is raised again after kKeyWaitTStates. A key that
  // finds the queue empty and the latch read goes in at once. A key that finds the queue full is dropped.
  void PutKey(std::string_view keyName);
  // Code points up to FFh give their low 8 bits, the Cyrillic letters their KOI-8 codes; others nothing.
  void PutRune(char32_t character);
  void PutCtrlKey(uint8_t code);
  // Types a text as PutRune would, except that LF, CR and CR LF each give 0Dh, a tab 09h, and the other
  // control characters nothing. Gives how many characters were taken: all of them, unless the queue
  // filled up.
  size_t PutText(std::u32string_view text);
  size_t QueuedKeys() const { return keyCount; }

  // Video.
  Color GetPixel(uint16_t x, uint16_t y) const { return PixelColor(vRAM->memory.data(), VideoRegisters(), x, y); }
  int ScreenWidth() const { return screenWidth; }
  int ScreenHeight() const { return screenHeight; }
  VideoRegs VideoRegisters() const { return {colorMode, palette, bgColor, vShift, hShift}; }
  const RamBlock& VideoBlock() const { return *vRAM; }

  // Snapshots of the registers and the visible 64 KB: the registers and the bytes the window table
  // shows now; applying writes them back the same way. Their text is ParseSnapshot's and
  // EncodeSnapshot's; machine/ reads and writes the files.
  Snapshot TakeSnapshot() const;
  void ApplySnapshot(const Snapshot& snapshot);
  // Decodes a snapshot's text and applies it; a text that does not decode changes nothing.
  common::Error LoadSnapshotText(std::string_view text);

  // For the debugger's step hook, the tests and the remote commands.
  z80::core::Z80T<ComputerType>& Cpu() { return cpu; }
  const z80::core::Z80T<ComputerType>& Cpu() const { return cpu; }
  Memory& Mem() { return memory; }
  const Memory& Mem() const { return memory; }
  pic::I8259& Pic() { return pic; }
  pit::I8253& Pit() { return pit; }
  usart::I8251& Usart() { return usart; }
  fdc::FloppyDriveController& Fdc() { return *fdc; }
  uint8_t IOPort(uint8_t port) const { return ioPorts[port]; }
  bool DD17EnableOut() const { return dd17EnableOut; }

  // The "memory" text of a snapshot taken now.
  std::string memoryAsHexStr() const;
  // `count` bytes of the visible memory from `start` on, the address wrapping after FFFFh.
  std::vector<uint8_t> MemBytes(uint16_t start, size_t count) const;
  // MemWrite of each byte from `start` on, the address wrapping after FFFFh.
  void MemWriteBytes(uint16_t start, std::span<const uint8_t> bytes) { memory.Write(start, bytes); }

 private:
  // The key queue: a ring of entries, each a code with kCtrlKey when it clears bits 7-6 of latch 41h.
  static constexpr uint16_t kCtrlKey = 0x100;
  bool queueKey(uint16_t entry);
  void latchKey(uint16_t entry);
  void nextKey();
  uint8_t readKeyLatch();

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
  StepHook stepHook;
  std::array<uint16_t, kKeyQueueSize> keyQueue{};
  size_t keyHead = 0;         // the oldest waiting key
  size_t keyCount = 0;        // keys waiting
  bool keyRead = true;        // the program has read port 40h since the last key was latched
  bool keyReminded = false;   // its request was raised again, and the key is not read yet
  uint64_t keyLatchedAt = 0;  // cycles when it was latched, or last announced again
};

// The byte a typed character gives the machine, or -1 for none: the low 8 bits up to FFh, the KOI-8
// code of a Cyrillic letter (А-Я, а-я, Ё, ё).
int RuneCode(char32_t character);

// Builds the computer: memory from the two ROM images, the core in its reset state, the chips in their
// power-on state, both drives holding blank disks, no step hook.
std::unique_ptr<ComputerType> NewComputer(const RomImages& roms);

}  // namespace ruzoz240

// The core over this bus is instantiated once, in computer.cpp.
extern template class z80::core::Z80T<ruzoz240::ComputerType>;
