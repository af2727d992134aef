// cpu-step and cpu-step-over.

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <thread>

#include "remote/commands.h"
#include "remote/zrcp.h"

namespace remote::cmd {

namespace {

// The text of the cpu-step reply for the machine as it stands.
std::string stepReply(Computer& c, z80::dis::Disassembler& dis) {
  z80::CPU s = c.GetCPUState();
  return fmt::format("{} TSTATES: {}\n{}", registersResponse(s), c.TStatesPartial(), dis.Disassm(s.PC));
}

// The instruction after the one at PC when that one is a call, a restart or a repeating block instruction:
// the address where stepping over it ends. 0 length: not such an instruction.
uint16_t stepOverLength(Computer& c, uint16_t pc) {
  const uint8_t op = c.MemRead(pc);
  if (op == 0xCD || (op & 0xC7) == 0xC4) return 3;  // CALL nn, CALL cc, nn
  if ((op & 0xC7) == 0xC7) return 1;                // RST p
  if (op == 0xED) {
    const uint8_t op2 = c.MemRead(static_cast<uint16_t>(pc + 1));
    if ((op2 & 0xF4) == 0xB0) return 2;  // LDIR CPIR INIR OTIR LDDR CPDR INDR OTDR
  }
  return 0;
}

// The reply of a step that a breakpoint stopped: its line, then the machine as it stands.
std::string stoppedReply(Target& t, const ruzoz240::DoResult& r) {
  return breakpointMessage(t.d, r.value, r.kind) + "\n" + stepReply(t.c, t.dis);
}

}  // namespace

// The reply shows the machine before the step. In the Step state the step is taken here and now, so a
// memory breakpoint it trips heads this reply (as the machine stands after it) instead of following as
// a notice that a client would take for the reply to its next command. Elsewhere the request waits for
// the emulator: until step mode is entered, or until a running machine stops.
std::string cpuStep(Target& t, std::string_view) {
  std::string text = stepReply(t.c, t.dis);
  t.d.SetDoStep(true);
  if (!t.d.StepMode() || t.d.RunMode()) return text;
  const ruzoz240::DoResult r = t.c.Do();
  if (r.value != 0 || r.kind != 0) return stoppedReply(t, r);
  return text;
}

Reply cpuStepOver(Zrcp& z, std::string_view, const Interrupted& interrupted) {
  auto& machine = z.machine();
  auto& d = machine.Debugger();
  uint16_t target = 0;
  bool first = true;
  while (true) {
    // Each round holds the lock for a bounded number of instructions, so the emulator, the window and
    // other clients get their turn; between rounds the machine is in the Step state and stands still.
    std::optional<Reply> done = machine.With([&](Computer& c) -> std::optional<Reply> {
      Target t{c, d, z.disassembler(), z.options()};
      if (first) {
        first = false;
        const uint16_t pc = c.Cpu().PC();
        const uint16_t len = (d.StepMode() && !d.RunMode()) ? stepOverLength(c, pc) : 0;
        // Any other instruction (or not in the Step state): a plain single step.
        if (len == 0) return Reply{cpuStep(t, {}) + std::string(Prompt(d))};
        target = static_cast<uint16_t>(pc + len);
        d.SetRunMode(true);  // the instruction at PC is left without a breakpoint check
      } else {
        // Someone else took the machine out of the Step state: stop here.
        if (!d.StepMode() || d.RunMode()) return Reply{stepReply(c, t.dis) + std::string(Prompt(d))};
        d.SetRunMode(true);
        d.RunInst();  // not the first step after "run": breakpoints are checked from here on
      }
      std::optional<std::string> text;
      for (int i = 0; i < z.options().stepOverChunk && !text; ++i) {
        const ruzoz240::DoResult r = c.Do();
        if (r.value != 0 || r.kind != 0) {
          text = stoppedReply(t, r);
        } else if (c.Cpu().PC() == target) {
          text = stepReply(c, t.dis);
        }
      }
      d.SetRunMode(false);
      if (!text) return std::nullopt;
      return Reply{*text + std::string(Prompt(d))};
    });
    if (done) return *done;
    if (interrupted()) {
      return machine.With([&](Computer& c) { return Reply{stepReply(c, z.disassembler()) + std::string(Prompt(d))}; });
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace remote::cmd
