#include "ruzoz240/computer.h"

#include "debug/debuger.h"
#include "debug/stepmode.h"
#include "logger/logger.h"
#include "z80/core/cpu_impl.h"

template class z80::core::Z80T<ruzoz240::ComputerType>;

namespace ruzoz240 {

ComputerType::ComputerType(const config::TarvelConfig& config, debug::Debugger& dbg, const RomImages& roms)
    : cpu(*this), fdc(fdc::NewFDC(config)), debugger(dbg) {
  // Start-up has checked the images; a caller that did not gets blank ROMs and this line.
  if (common::Error err = memory.Load(roms.monitor, roms.cpm)) LOG_E("{}", err.message());
  vRAM = &memory.Block(3);
}

std::unique_ptr<ComputerType> NewComputer(const config::TarvelConfig& config, debug::Debugger& debugger,
                                          const RomImages& roms) {
  return std::make_unique<ComputerType>(config, debugger, roms);
}

DoResult ComputerType::Do() {
  if (debugger.StepMode()) return debugger.Step(*this);
  const uint32_t t = cpu.RunInstruction().tstates;
  AddTStates(t);
  return {t, 0, 0};
}

condexpr::Context ComputerType::getContext() {
  condexpr::Context ctx;
  debug::FillContext(ctx, *this);
  return ctx;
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
  keyRead = true;
  keyReminded = false;
  keyLatchedAt = 0;
  usart.SetRxBytes(serialText);
}

std::string_view ComputerType::DebuggerState() const {
  if (!debugger.StepMode()) return "Off";
  return debugger.RunMode() ? "Run" : "Step";
}

common::Error ComputerType::LoadFloppy(int drive) {
  return fdc->LoadFloppy(drive);
}
common::Error ComputerType::SaveFloppy(int drive) {
  return fdc->SaveFloppy(drive);
}

void ComputerType::SetSerialBytes(std::span<const uint8_t> bytes) {
  usart.SetRxBytes(bytes);
}

}  // namespace ruzoz240
