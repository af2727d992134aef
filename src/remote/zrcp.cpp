#include "remote/zrcp.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <thread>

#include "logger/logger.h"
#include "remote/commands.h"
#include "remote/numbers.h"

namespace remote {

namespace {

using Computer = ruzoz240::ComputerType;

constexpr std::string_view kBanner =
    "Welcome to Zodav-240.2 remote command protocol (ZRCP partial implementation)\n"
    "Write help for available commands\n"
    "\n"
    "command> ";
constexpr std::string_view kRunning =
    "Running until a breakpoint, key press or data sent, menu opening or other event\n";

// How a command's text goes out.
enum class Framing { Response, NoPrompt, Quit };

struct Out {
  std::string text;
  Framing framing = Framing::Response;
};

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
std::string stoppedReply(Computer& c, z80::dis::Disassembler& dis, const ruzoz240::DoResult& r) {
  return breakpointMessage(c, r.value, r.kind) + "\n" + stepReply(c, dis);
}

// cpu-step. The reply shows the machine before the step. In the Step state the step is taken here and
// now, so a memory breakpoint it trips heads this reply (as the machine stands after it) instead of
// following as a notice that a client would take for the reply to its next command. Elsewhere the
// request waits for the emulator: until step mode is entered, or until a running machine stops.
std::string singleStep(Computer& c, z80::dis::Disassembler& dis) {
  auto& d = c.Dbg();
  std::string text = stepReply(c, dis);
  d.SetDoStep(true);
  if (!d.StepMode() || d.RunMode()) return text;
  const ruzoz240::DoResult r = c.Do();
  if (r.value != 0 || r.kind != 0) return stoppedReply(c, dis, r);
  return text;
}

}  // namespace

std::string_view Prompt(const debug::Debugger& d) {
  return d.StepMode() ? kPromptStep : kPromptOff;
}

std::string breakpointMessage(Computer& c, uint16_t value, uint8_t kind) {
  if (kind != 0) {
    const char* k = kind == 1 ? "R" : kind == 2 ? "W" : kind == 3 ? "R/W" : "x";
    return fmt::format("Breakpoint fired: MEM[{:04X}] {}", value, k);
  }
  return fmt::format("Breakpoint fired: {}", c.Dbg().BPExpression(value));
}

// ---- Zrcp ----

Zrcp::Zrcp(machine::Machine& machine, z80::dis::Disassembler& dis, Options options)
    : machine_(machine), dis_(dis), options_(options) {}

Zrcp::~Zrcp() {
  server_.reset();
}

common::Error Zrcp::Listen(const std::string& host, uint16_t port) {
  server_ = std::make_unique<Server>([this] { return NewSession(); });
  if (auto err = server_->Listen(host, port)) {
    server_.reset();
    return err;
  }
  server_->Start();
  return {};
}

uint16_t Zrcp::Port() const {
  return server_ ? server_->Port() : 0;
}

void Zrcp::BreakpointHit(Computer& c, uint16_t value, uint8_t kind) {
  if (!server_) return;
  server_->NotifyActive([&] {
    std::string text = breakpointMessage(c, value, kind);
    text += '\n';
    text += dis_.Disassm(c.Cpu().PC());
    LOG_D("{}", text);
    text += Prompt(c.Dbg());
    return text;
  });
}

// ---- one connection ----

std::string ZrcpSession::Banner() {
  return zrcp_.machine().With([](Computer& c) { return std::string(kBanner) + std::string(Prompt(c.Dbg())); });
}

void ZrcpSession::End() {
  zrcp_.machine().With([](Computer& c) { c.Dbg().SetStepMode(false); });
}

Reply ZrcpSession::HandleLine(std::string_view line, const std::function<bool()>& interrupted) {
  return HandleCommand(line, interrupted);
}

Reply ZrcpSession::stepOver(const std::function<bool()>& interrupted) {
  auto& machine = zrcp_.machine();
  auto& dis = zrcp_.disassembler();
  uint16_t target = 0;
  bool first = true;
  while (true) {
    // Each round holds the lock for a bounded number of instructions, so the emulator, the window and
    // other clients get their turn; between rounds the machine is in the Step state and stands still.
    std::optional<Reply> done = machine.With([&](Computer& c) -> std::optional<Reply> {
      auto& d = c.Dbg();
      if (first) {
        first = false;
        const uint16_t pc = c.Cpu().PC();
        const uint16_t len = (d.StepMode() && !d.RunMode()) ? stepOverLength(c, pc) : 0;
        // Any other instruction (or not in the Step state): a plain single step.
        if (len == 0) return Reply{singleStep(c, dis) + std::string(Prompt(d))};
        target = static_cast<uint16_t>(pc + len);
        d.SetRunMode(true);  // the instruction at PC is left without a breakpoint check
      } else {
        // Someone else took the machine out of the Step state: stop here.
        if (!d.StepMode() || d.RunMode()) return Reply{stepReply(c, dis) + std::string(Prompt(d))};
        d.SetRunMode(true);
        d.RunInst();  // not the first step after "run": breakpoints are checked from here on
      }
      std::optional<std::string> text;
      for (int i = 0; i < zrcp_.options().stepOverChunk && !text; ++i) {
        const ruzoz240::DoResult r = c.Do();
        if (r.value != 0 || r.kind != 0) {
          text = stoppedReply(c, dis, r);
        } else if (c.Cpu().PC() == target) {
          text = stepReply(c, dis);
        }
      }
      d.SetRunMode(false);
      if (!text) return std::nullopt;
      return Reply{*text + std::string(Prompt(d))};
    });
    if (done) return *done;
    if (interrupted()) {
      return machine.With([&](Computer& c) { return Reply{stepReply(c, dis) + std::string(Prompt(c.Dbg()))}; });
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

Reply ZrcpSession::HandleCommand(std::string_view rawLine, const std::function<bool()>& interrupted) {
  auto& machine = zrcp_.machine();
  auto& dis = zrcp_.disassembler();
  const std::string_view line = Trim(rawLine);
  if (line.empty()) {
    // An empty line pauses a running machine (no notice follows) and is answered with the prompt.
    return machine.With([](Computer& c) {
      auto& d = c.Dbg();
      if (d.StepMode() && d.RunMode()) d.SetRunMode(false);
      return Reply{std::string(Prompt(d))};
    });
  }
  LOG_D("Command: '{}'", line);
  const CommandLine cl = SplitCommand(line);
  const std::string_view w = cl.word;
  const std::string_view p = cl.params;

  if (w == "cpu-step-over") return stepOver(interrupted);

  // The file commands read or write their files outside the machine lock, so a slow or large file holds
  // up neither the emulator nor other clients; the prompt is chosen under the lock afterwards.
  if (w == "load-binary" || w == "snapshot-save" || w == "snapshot-load") {
    const std::string text = w == "load-binary"     ? cmd::loadBinary(machine, p)
                             : w == "snapshot-save" ? cmd::snapshotSave(machine, p)
                                                    : cmd::snapshotLoad(machine, p);
    return machine.With([&](Computer& c) { return Reply{text + std::string(Prompt(c.Dbg())), true}; });
  }

  return machine.With([&](Computer& c) -> Reply {
    auto& d = c.Dbg();
    Out out;
    if (w == "about") {
      out.text = "ZEsarUX remote command protocol";
    } else if (w == "get-version") {
      out.text = "12.1";
    } else if (w == "get-current-machine") {
      out.text = "64K RAM, no ZX\n";
    } else if (w == "get-cpu-frequency") {
      out.text = fmt::format("{}", c.CPUFrequency());
    } else if (w == "get-tstates-partial") {
      out.text = fmt::format("{}", c.TStatesPartial());
    } else if (w == "reset-tstates-partial") {
      c.ResetTStatesPartial();
    } else if (w == "hard-reset-cpu") {
      c.Reset();
    } else if (w == "enter-cpu-step") {
      d.SetStepMode(true);
    } else if (w == "exit-cpu-step") {
      d.SetStepMode(false);
    } else if (w == "run") {
      d.SetRunMode(true);
      out = {std::string(kRunning), Framing::NoPrompt};
    } else if (w == "close-all-menus" || w == "set-breakpointaction") {
      // accepted, nothing to do
    } else if (w == "cpu-code-coverage") {
      out.text = cmd::codeCoverage(c, p);
    } else if (w == "set-debug-settings") {
      LOG_D("Set debug settings to {}", p);
    } else if (w == "quit") {
      out.framing = Framing::Quit;
    } else if (w == "cpu-step") {
      out.text = singleStep(c, dis);
    } else if (w == "get-registers") {
      out.text = registersResponse(c.GetCPUState());
    } else if (w == "set-register") {
      out.text = cmd::setRegister(c, p);
    } else if (w == "read-memory") {
      out.text = cmd::readMemory(c, p);
    } else if (w == "write-memory") {
      out.text = cmd::writeMemory(c, p);
    } else if (w == "write-memory-raw") {
      out.text = cmd::writeMemoryRaw(c, p);
    } else if (w == "extended-stack") {
      if (p.starts_with("get")) out.text = cmd::getExtendedStack(c, p, zrcp_.options().stackTypes);
    } else if (w == "disassemble") {
      out.text = cmd::disassemble(c, dis, p);
    } else if (w == "set-breakpoint") {
      out.text = cmd::setBreakpoint(c, p);
    } else if (w == "enable-breakpoint") {
      out.text = cmd::setBreakpointState(c, p, true);
    } else if (w == "disable-breakpoint") {
      out.text = cmd::setBreakpointState(c, p, false);
    } else if (w == "enable-breakpoints") {
      d.SetBreakpointsEnabled(true);
    } else if (w == "disable-breakpoints") {
      d.SetBreakpointsEnabled(false);
    } else if (w == "set-breakpointpasscount") {
      cmd::setBreakpointPassCount(c, p);
    } else if (w == "set-membreakpoint") {
      out.text = cmd::SetMemBreakpoint(c, p);
    } else if (w == "clear-membreakpoints") {
      d.ClearMemBreakpoints();
    } else if (w == "cpu-history") {
      out.text = cmd::doCpuHistory(c, p);
    } else {
      LOG_D("Unhandled Command: {}", line);
    }
    switch (out.framing) {
      case Framing::NoPrompt: return Reply{std::move(out.text), true};
      case Framing::Quit: LOG_D("Closing connection"); return Reply{"Sayonara baby\n" + std::string(Prompt(d)), false};
      case Framing::Response: break;
    }
    out.text += Prompt(d);
    return Reply{std::move(out.text), true};
  });
}

}  // namespace remote
