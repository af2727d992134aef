#pragma once
// The machine's banked memory: 32 RAM blocks of 16 KB, the monitor and CP/M ROM blocks, and the window
// table that maps a block into each quarter of the processor's 64 KB.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/error.h"

namespace ruzoz240 {

inline constexpr size_t kBlockSize = 0x4000;
inline constexpr size_t kRamBlocks = 32;
inline constexpr size_t kRomImageSize = 0x2000;  // bytes taken from each ROM image file
inline constexpr uint8_t kRom0Id = 100;
inline constexpr uint8_t kRom1Id = 101;

struct RamBlock {
  uint8_t id = 0;
  std::array<uint8_t, kBlockSize> memory{};
};

// The two ROM images' bytes (machine/ reads them from their files).
struct RomImages {
  std::vector<uint8_t> monitor;
  std::vector<uint8_t> cpm;
};

class Memory {
 public:
  // RAM filled with 3Fh, both ROM blocks clear, configuration 20h: the window is never empty, even
  // before the ROM images are loaded.
  Memory();
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Builds the RAM and ROM blocks from the first 8,192 bytes of each image and applies configuration
  // 20h. A shorter image is an error, and then nothing is changed.
  common::Error Load(std::span<const uint8_t> monitor, std::span<const uint8_t> cpm);

  // Power off and on: RAM filled as at construction, both ROM blocks as they were loaded (a program may
  // have written into them) and configuration 20h.
  void PowerOn();

  // Rebuilds the window table from a configuration byte (port C1h).
  void Configure(uint8_t value);
  uint8_t Config() const { return config; }

  uint8_t MemRead(uint16_t address) const { return memoryWindow[address >> 14]->memory[address & 0x3FFF]; }
  uint8_t M1MemRead(uint16_t address) const { return MemRead(address); }
  void MemWrite(uint16_t address, uint8_t value) { memoryWindow[address >> 14]->memory[address & 0x3FFF] = value; }

  // MemRead and MemWrite of consecutive addresses from `start` on, wrapping past FFFFh: the same bytes
  // in the same order, copied a window at a time.
  void Read(uint16_t start, std::span<uint8_t> out) const;
  void Write(uint16_t start, std::span<const uint8_t> bytes);

  // Writes the bytes from 0100h on through the window, wrapping past FFFFh to 0000h.
  void SetRamBytes(std::span<const uint8_t> bytes);

  RamBlock& Block(size_t n) { return (*allMemory)[n]; }
  const RamBlock& Block(size_t n) const { return (*allMemory)[n]; }
  const RamBlock& Rom0() const { return rom0; }
  const RamBlock& Rom1() const { return rom1; }
  // The block seen at k*4000h.
  const RamBlock& Window(size_t k) const { return *memoryWindow[k]; }

 private:
  std::unique_ptr<std::array<RamBlock, kRamBlocks>> allMemory;
  std::array<RamBlock*, 4> memoryWindow{};
  RamBlock rom0;
  RamBlock rom1;
  // The ROM blocks as Load built them, kept apart from the blocks the processor reads.
  std::unique_ptr<std::array<RamBlock, 2>> loadedRoms;
  uint8_t config = 0;
};

}  // namespace ruzoz240
