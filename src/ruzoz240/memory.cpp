#include "ruzoz240/memory.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "logger/logger.h"

namespace ruzoz240 {
namespace {

constexpr uint8_t kRamFill = 0x3F;

common::Result<std::vector<uint8_t>> ReadRom(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return common::fail(fmt::format("open {}: {}", file, std::strerror(errno)));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return common::fail(fmt::format("read {}: {}", file, std::strerror(errno)));
  if (bytes.size() < kRomImageSize) {
    return common::fail(
        fmt::format("ROM image {} holds {} bytes, at least {} are needed", file, bytes.size(), kRomImageSize));
  }
  return bytes;
}

void FillRam(std::array<RamBlock, kRamBlocks>& ram) {
  for (size_t n = 0; n < kRamBlocks; ++n) {
    ram[n].id = static_cast<uint8_t>(n);
    ram[n].memory.fill(kRamFill);
  }
}

}  // namespace

Memory::Memory() : allMemory_(std::make_unique<std::array<RamBlock, kRamBlocks>>()) {
  FillRam(*allMemory_);
  rom0_.id = loadedRom0_.id = kRom0Id;
  rom1_.id = loadedRom1_.id = kRom1Id;
  Configure(0x20);
}

common::Error Memory::Load(const std::string& monitorFile, const std::string& cpmFile) {
  auto monitor = ReadRom(monitorFile);
  if (!monitor) return monitor.error();
  auto cpm = ReadRom(cpmFile);
  if (!cpm) return cpm.error();

  FillRam(*allMemory_);
  rom0_ = RamBlock{.id = kRom0Id};
  rom1_ = RamBlock{.id = kRom1Id};
  for (size_t i = 0; i < kRomImageSize; ++i) {
    rom0_.memory[i] = (*monitor)[i];
    rom0_.memory[kRomImageSize + i] = (*monitor)[i];
    rom1_.memory[i] = (*cpm)[i];
    rom1_.memory[kRomImageSize + i] = (*monitor)[i];
  }
  loadedRom0_ = rom0_;
  loadedRom1_ = rom1_;
  Configure(0x20);
  return {};
}

void Memory::PowerOn() {
  FillRam(*allMemory_);
  rom0_ = loadedRom0_;
  rom1_ = loadedRom1_;
  Configure(0x20);
}

void Memory::Init(const std::string& monitorFile, const std::string& cpmFile) {
  if (auto err = Load(monitorFile, cpmFile)) LOG_F("{}", err.message());
}

void Memory::Configure(uint8_t value) {
  config_ = value;
  if (value & 0x20) {
    memoryWindow_.fill(&rom0_);
    return;
  }
  const size_t group = (value >> 1) & 7;
  for (size_t k = 0; k < 4; ++k) memoryWindow_[k] = &(*allMemory_)[4 * group + k];
  // The upper half is mirrored before the ROM takes the top quarter, so 01h shows RAM at 4000h.
  if (value & 0x01) {
    memoryWindow_[0] = memoryWindow_[2];
    memoryWindow_[1] = memoryWindow_[3];
  }
  if (!(value & 0x10)) memoryWindow_[3] = &rom1_;
}

void Memory::SetRamBytes(std::span<const uint8_t> bytes) {
  uint16_t address = 0x0100;
  for (uint8_t b : bytes) MemWrite(address++, b);
  LOG_D("Loaded bytes: {}; blocks: {}", bytes.size(), (bytes.size() + 255) / 256);
}

}  // namespace ruzoz240
