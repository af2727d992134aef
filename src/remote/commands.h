#pragma once
// The command functions behind the dispatcher: each takes the parameter text and gives the response text
// (the prompt is added by the caller). Those given the computer run under the machine lock; those given
// the machine read or write a file and take the lock themselves only to touch the computer.

#include <string>
#include <string_view>

#include "machine/machine.h"
#include "ruzoz240/computer.h"
#include "z80/dis/z80disasm.h"

namespace remote::cmd {

using Computer = ruzoz240::ComputerType;

// Registers, memory, disassembly, loading, snapshots.
std::string setRegister(Computer& c, std::string_view params);
std::string readMemory(Computer& c, std::string_view params);
// With stackTypes each word is labelled with what pushed it; otherwise every word is "default".
std::string getExtendedStack(Computer& c, std::string_view params, bool stackTypes);
std::string disassemble(Computer& c, z80::dis::Disassembler& dis, std::string_view params);
std::string loadBinary(machine::Machine& machine, std::string_view params);
std::string snapshotSave(machine::Machine& machine, std::string_view params);
std::string snapshotLoad(machine::Machine& machine, std::string_view params);
std::string writeMemory(Computer& c, std::string_view params);
std::string writeMemoryRaw(Computer& c, std::string_view params);
// cpu-code-coverage: enabled yes|no, get, clear.
std::string codeCoverage(Computer& c, std::string_view params);

// Breakpoints, memory breakpoints, CPU history.
std::string setBreakpoint(Computer& c, std::string_view params);
std::string setBreakpointState(Computer& c, std::string_view params, bool enable);
std::string setBreakpointPassCount(Computer& c, std::string_view params);
std::string SetMemBreakpoint(Computer& c, std::string_view params);
std::string doCpuHistory(Computer& c, std::string_view params);

}  // namespace remote::cmd
