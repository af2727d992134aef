/*
 * Builds the computer, runs single instructions with their T-states counted, and returns the
 * machine to its reset or power-on state.
 */
#include "ruzoz240/computer.h"

#include "logger/logger.h"
#include "z80/core/cpuImpl.h"

// Pairs with the extern template in the header; without this line the core's non-inline members
// would have no definition to link to.
template class z80::core::Z80T<ruzoz240::ComputerType>;

namespace ruzoz240 {

ComputerType::ComputerType(const RomImages& roms) : cpu(*this), fdc(fdc::NewFDC()) {
  // Start-up has checked the images; a caller that did not gets blank ROMs and this line.
  if (common::Error err = memory.Load(roms.monitor, roms.cpm)) LOG_E("{}", err.message());
  vRAM = &memory.Block(3);
}

std::unique_ptr<ComputerType> NewComputer(const RomImages& roms) {
  return std::make_unique<ComputerType>(roms);
}

DoResult ComputerType::DoPlain() {
  const uint32_t t = cpu.RunInstruction().tstates;
  AddTStates(t);
  return {t, 0, 0};
}

void ComputerType::Reset() {
  cpu.Reset();
  cycles = 0;
  tstatesPartial = 0;
}

void ComputerType::PowerOn(std::span<const uint8_t> serialText) {
  memory.PowerOn();
  cpu.Reset();
  ioPorts.fill(0);
  cycles = 0;
  tstatesPartial = 0;
  dd17EnableOut = false;
  colorMode = false;
  screenWidth = kMonoWidth;
  screenHeight = kScreenHeight;
  vRAM = &memory.Block(3);
  palette = 0;
  bgColor = 0;
  pit = pit::I8253{};
  usart = usart::I8251{};
  pic.Reset();
  fdc->PowerOn();
  vShift = 0;
  hShift = 0;
  keyHead = 0;
  keyCount = 0;
  // No key is waiting to be read, so the next one typed goes into the latch at once.
  keyRead = true;
  keyReminded = false;
  keyLatchedAt = 0;
  // Must follow the replacement of usart above, which would discard the bytes.
  usart.SetRxBytes(serialText);
}

void ComputerType::SetSerialBytes(std::span<const uint8_t> bytes) {
  usart.SetRxBytes(bytes);
}

}  // namespace ruzoz240
