/*
 * Backs the processor's 64 KB with four pointers, one per 16 KB quarter, each aimed at a RAM block
 * or a ROM block. Configure alone re-aims them, and reads and writes go through them. A write to a
 * quarter showing ROM therefore changes rom0 or rom1 until Load or PowerOn restores the bytes.
 */
#include "ruzoz240/memory.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "logger/logger.h"

namespace ruzoz240 {
namespace {

constexpr uint8_t kRamFill = 0x3F;

void FillRam(std::array<RamBlock, kRamBlocks>& ram) {
  for (size_t n = 0; n < kRamBlocks; ++n) {
    ram[n].id = static_cast<uint8_t>(n);
    ram[n].memory.fill(kRamFill);
  }
}

}  // namespace

Memory::Memory()
    : allMemory(std::make_unique<std::array<RamBlock, kRamBlocks>>()),
      loadedRoms(std::make_unique<std::array<RamBlock, 2>>()) {
  FillRam(*allMemory);
  rom0.id = (*loadedRoms)[0].id = kRom0Id;
  rom1.id = (*loadedRoms)[1].id = kRom1Id;
  Configure(0x20);
}

common::Error Memory::Load(std::span<const uint8_t> monitor, std::span<const uint8_t> cpm) {
  for (auto [image, name] : {std::pair{monitor, "monitor"}, std::pair{cpm, "CP/M"}}) {
    if (image.size() < kRomImageSize) {
      return common::Error(
          fmt::format("{} ROM image holds {} bytes, at least {} are needed", name, image.size(), kRomImageSize));
    }
  }
  FillRam(*allMemory);
  rom0 = RamBlock{.id = kRom0Id};
  rom1 = RamBlock{.id = kRom1Id};
  for (size_t i = 0; i < kRomImageSize; ++i) {
    rom0.memory[i] = monitor[i];
    rom0.memory[kRomImageSize + i] = monitor[i];
    rom1.memory[i] = cpm[i];
    // When mapped, rom1 sits at C000h, so the CP/M image shows at C000h and the monitor at E000h.
    rom1.memory[kRomImageSize + i] = monitor[i];
  }
  (*loadedRoms)[0] = rom0;
  (*loadedRoms)[1] = rom1;
  Configure(0x20);
  return {};
}

void Memory::PowerOn() {
  FillRam(*allMemory);
  // Copies into the existing objects, so window pointers to them stay valid.
  rom0 = (*loadedRoms)[0];
  rom1 = (*loadedRoms)[1];
  Configure(0x20);
}

void Memory::Configure(uint8_t value) {
  config = value;
  if (value & 0x20) {
    // All four quarters share one block: a byte written at 0000h also reads back at 4000h, 8000h
    // and C000h.
    memoryWindow.fill(&rom0);
    return;
  }
  // Bits 3-1 pick one of eight groups of four blocks: 16h gives group 3, blocks 12 to 15.
  const size_t group = (value >> 1) & 7;
  for (size_t k = 0; k < 4; ++k) memoryWindow[k] = &(*allMemory)[4 * group + k];
  // The upper half is mirrored before the ROM takes the top quarter, so 01h shows RAM at 4000h.
  if (value & 0x01) {
    memoryWindow[0] = memoryWindow[2];
    memoryWindow[1] = memoryWindow[3];
  }
  if (!(value & 0x10)) memoryWindow[3] = &rom1;
}

void Memory::Read(uint16_t start, std::span<uint8_t> out) const {
  for (size_t done = 0; done < out.size();) {
    // Stops each copy at the block's end: 32 bytes from 3FF0h go as 16, then 16 from 4000h.
    const size_t n = std::min<size_t>(kBlockSize - (start & (kBlockSize - 1)), out.size() - done);
    std::memcpy(out.data() + done, &memoryWindow[start >> 14]->memory[start & (kBlockSize - 1)], n);
    done += n;
    start = static_cast<uint16_t>(start + n);
  }
}

void Memory::Write(uint16_t start, std::span<const uint8_t> bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const size_t n = std::min<size_t>(kBlockSize - (start & (kBlockSize - 1)), bytes.size() - done);
    std::memcpy(&memoryWindow[start >> 14]->memory[start & (kBlockSize - 1)], bytes.data() + done, n);
    done += n;
    start = static_cast<uint16_t>(start + n);
  }
}

void Memory::SetRamBytes(std::span<const uint8_t> bytes) {
  Write(0x0100, bytes);
  // These blocks are 256 bytes, rounded up: 257 bytes count as 2.
  LOG_D("Loaded bytes: {}; blocks: {}", bytes.size(), (bytes.size() + 255) / 256);
}

}  // namespace ruzoz240
