/*
 * Answers the lines of remote clients and tells them of breakpoints. A line is trimmed, split into
 * a word and parameters and looked up in the command table, whose entry decides how the machine
 * lock is taken and how the reply ends. Sessions share one debugger, so step mode set through one
 * connection changes the others' prompt. Notices go out through the server that Listen creates;
 * without one they are dropped.
 */
#include "remote/zrcp.h"

#include <fmt/format.h>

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

}  // namespace

// Looks at step mode alone: a machine running within step mode still gets the step prompt.
std::string_view Prompt(const debug::Debugger& d) {
  return d.StepMode() ? kPromptStep : kPromptOff;
}

// A memory stop with value 8000h and kind 2 gives "Breakpoint fired: MEM[8000] W"; a kind above 3
// shows x.
std::string breakpointMessage(const debug::Debugger& d, uint16_t value, uint8_t kind) {
  if (kind != 0) {
    const char* k = kind == 1 ? "R" : kind == 2 ? "W" : kind == 3 ? "R/W" : "x";
    return fmt::format("Breakpoint fired: MEM[{:04X}] {}", value, k);
  }
  return fmt::format("Breakpoint fired: {}", d.BPExpression(value));
}

// ---- Zrcp ----

Zrcp::Zrcp(machine::Machine& machine, z80::dis::Disassembler& theDis, Options options)
    : machine_(machine), dis(theDis), options_(options) {}

// The server's destructor joins the connection threads, and each session's End takes the machine
// lock, so a caller holding that lock here would wait forever.
Zrcp::~Zrcp() {
  server.reset();
}

common::Error Zrcp::Listen(const std::string& host, uint16_t port) {
  server = std::make_unique<Server>([this] { return NewSession(); });
  if (auto err = server->Listen(host, port)) {
    // With the server dropped, Port gives 0 and BreakpointHit returns early, as before Listen.
    server.reset();
    return err;
  }
  server->Start();
  return {};
}

uint16_t Zrcp::Port() const {
  return server ? server->Port() : 0;
}

void Zrcp::BreakpointHit(Computer& c, uint16_t value, uint8_t kind) {
  if (!server) return;
  server->NotifyActive([&] {
    const debug::Debugger& d = machine_.Debugger();
    std::string text = breakpointMessage(d, value, kind);
    text += '\n';
    text += dis.Disassm(c.Cpu().PC());
    LOG_D("{}", text);
    text += Prompt(d);
    return text;
  });
}

// ---- one connection ----

std::string ZrcpSession::Banner() {
  auto& machine = zrcp.machine();
  return machine.With([&](Computer&) { return std::string(kBanner) + std::string(Prompt(machine.Debugger())); });
}

// Step mode belongs to the shared debugger, so one client leaving ends it for the others as well.
void ZrcpSession::End() {
  auto& machine = zrcp.machine();
  machine.With([&](Computer&) { machine.Debugger().SetStepMode(false); });
}

Reply ZrcpSession::HandleLine(std::string_view line, const std::function<bool()>& interrupted) {
  return HandleCommand(line, interrupted);
}

Reply ZrcpSession::HandleCommand(std::string_view rawLine, const std::function<bool()>& interrupted) {
  auto& machine = zrcp.machine();
  debug::Debugger& d = machine.Debugger();
  const std::string_view line = Trim(rawLine);
  if (line.empty()) {
    // An empty line pauses a running machine (no notice follows) and is answered with the prompt.
    return machine.With([&](Computer&) {
      if (d.StepMode() && d.RunMode()) d.SetRunMode(false);
      return Reply{std::string(Prompt(d))};
    });
  }
  LOG_D("Command: '{}'", line);
  const CommandLine cl = SplitCommand(line);
  const cmd::Command* command = cmd::FindCommand(cl.word);
  // An unknown word gets no error text, just the prompt, and the connection stays open.
  if (command == nullptr) {
    return machine.With([&](Computer&) {
      LOG_D("Unhandled Command: {}", line);
      return Reply{std::string(Prompt(d)), true};
    });
  }

  switch (command->lock) {
    // Returned as it stands: such a command must take the lock and add the prompt itself, as
    // cpuStepOver does. Only this path passes `interrupted` on.
    case cmd::Lock::None: return command->unlocked(zrcp, cl.params, interrupted);
    case cmd::Lock::Files: {
      // The prompt is chosen under the lock once the file is done with.
      const std::string text = command->files(machine, cl.params);
      return machine.With([&](Computer&) { return Reply{text + std::string(Prompt(d)), true}; });
    }
    case cmd::Lock::Under: break;
  }
  return machine.With([&](Computer& c) -> Reply {
    cmd::Target target{c, d, zrcp.disassembler(), zrcp.options()};
    std::string text = command->underLock(target, cl.params);
    switch (command->framing) {
      case cmd::Framing::NoPrompt: return Reply{std::move(text), true};
      // The command has already run, but its text is replaced by the farewell.
      case cmd::Framing::Quit:
        LOG_D("Closing connection");
        return Reply{"Sayonara baby\n" + std::string(Prompt(d)), false};
      case cmd::Framing::Response: break;
    }
    text += Prompt(d);
    return Reply{std::move(text), true};
  });
}

}  // namespace remote
