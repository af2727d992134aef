#pragma once
// The command table behind the dispatcher: each command's name, its lock policy, how its reply is framed
// and its handler. A handler takes the parameter text and gives the response text; the dispatcher adds
// the prompt (chosen under the lock, after the command) unless the framing says otherwise.
//
// Lock policies:
//  - Under: the whole command runs under the machine lock, so it sees the machine between two
//    instructions;
//  - Files: the command reads or writes a file outside the lock and takes it itself only to touch the
//    computer, so a slow or large file holds up neither the emulator nor other clients;
//  - None: the command takes the lock itself, as often as it needs (cpu-step-over runs in bounded rounds).

#include <functional>
#include <string>
#include <string_view>

#include "debug/debuger.h"
#include "machine/machine.h"
#include "remote/server.h"
#include "ruzoz240/computer.h"
#include "z80/dis/z80disasm.h"

namespace remote {

class Zrcp;
struct Options;

namespace cmd {

using Computer = ruzoz240::ComputerType;
using Interrupted = std::function<bool()>;

// What a command under the lock works on; valid only while the lock is held.
struct Target {
  Computer& c;
  debug::Debugger& d;
  z80::dis::Disassembler& dis;
  const Options& options;
};

enum class Lock { None, Files, Under };

// How a command's text goes out: with the prompt after it, as it is (run), or as the farewell that ends
// the connection (quit).
enum class Framing { Response, NoPrompt, Quit };

struct Command {
  std::string_view name;
  Lock lock = Lock::Under;
  Framing framing = Framing::Response;
  std::string (*underLock)(Target& t, std::string_view params) = nullptr;                         // Lock::Under
  std::string (*files)(machine::Machine& m, std::string_view params) = nullptr;                   // Lock::Files
  Reply (*unlocked)(Zrcp& z, std::string_view params, const Interrupted& interrupted) = nullptr;  // Lock::None
};

// The command of that name, or nullptr.
const Command* FindCommand(std::string_view name);

// Stepping (stepping.cpp).
std::string cpuStep(Target& t, std::string_view params);
Reply cpuStepOver(Zrcp& z, std::string_view params, const Interrupted& interrupted);

// Registers (registers.cpp).
std::string getRegisters(Target& t, std::string_view params);
std::string setRegister(Target& t, std::string_view params);

// Memory, the stack, disassembly and coverage (memory.cpp).
std::string readMemory(Target& t, std::string_view params);
std::string writeMemory(Target& t, std::string_view params);
std::string writeMemoryRaw(Target& t, std::string_view params);
// "get N [SP]"; with options.stackTypes each word is labelled with what pushed it, otherwise "default".
std::string extendedStack(Target& t, std::string_view params);
std::string disassemble(Target& t, std::string_view params);
// cpu-code-coverage: enabled yes|no, get, clear.
std::string codeCoverage(Target& t, std::string_view params);

// Files (files.cpp).
std::string loadBinary(machine::Machine& machine, std::string_view params);
// ADDRESS LENGTH FILE: LENGTH bytes of the visible memory from ADDRESS on, the address wrapping.
std::string saveBinary(machine::Machine& machine, std::string_view params);
// FILE: a program or a snapshot, by the file's extension (machine::ProgramKindOf).
std::string smartLoad(machine::Machine& machine, std::string_view params);
std::string snapshotSave(machine::Machine& machine, std::string_view params);
std::string snapshotLoad(machine::Machine& machine, std::string_view params);

// Breakpoints, memory breakpoints, CPU history (breakpoints.cpp).
std::string setBreakpoint(Target& t, std::string_view params);
std::string enableBreakpoint(Target& t, std::string_view params);
std::string disableBreakpoint(Target& t, std::string_view params);
std::string setBreakpointPassCount(Target& t, std::string_view params);
std::string SetMemBreakpoint(Target& t, std::string_view params);
std::string doCpuHistory(Target& t, std::string_view params);

}  // namespace cmd
}  // namespace remote
