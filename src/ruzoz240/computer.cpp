#include "ruzoz240/computer.h"

#include "logger/logger.h"
#include "z80/core/cpu_impl.h"

template class z80::core::Z80T<ruzoz240::ComputerType>;

namespace ruzoz240 {

ComputerType::ComputerType(const config::TarvelConfig& config, debug::Debugger& dbg)
    : cpu(*this), fdc(fdc::NewFDC(config)), debugger(dbg) {
  memory.Init(config.MonitorFile, config.CPMFile);
  vRAM = &memory.Block(3);
}

std::unique_ptr<ComputerType> NewComputer(const config::TarvelConfig& config, debug::Debugger& debugger) {
  return std::make_unique<ComputerType>(config, debugger);
}

DoResult ComputerType::Do() {
  if (debugger.StepMode()) return doStepMode();
  const uint32_t t = cpu.RunInstruction().tstates;
  addTStates(t);
  return {t, 0, 0};
}

void ComputerType::Reset() {
  cpu.Reset();
  cycles = 0;
  tstatesPartial = 0;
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
