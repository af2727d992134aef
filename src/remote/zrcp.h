#pragma once
// The remote debugger's command side: the sessions, the dispatch through the command table
// (remote/commands.h), the replies and prompts, and the breakpoint notice. It models nothing of the
// machine and speaks only through machine::Machine and the debugger; start-up, the emulator loop (for
// notices) and the tests call it.
//
// Most commands run under the machine lock, so they see the machine between two instructions; those
// that work on files or run long take it themselves (the lock policies of remote/commands.h). The prompt
// is chosen under the lock, after the command, by the step mode at that moment, and the reply is written
// after the lock is released. A notice is made under the lock by the emulator thread and queued to the newest
// connection, which writes it after any reply it is writing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"
#include "machine/machine.h"
#include "remote/server.h"
#include "z80/cpu.h"
#include "z80/dis/z80disasm.h"

namespace remote {

inline constexpr std::string_view kPromptStep = "\ncommand@cpu-step> ";
inline constexpr std::string_view kPromptOff = "\ncommand> ";
// read-memory sends at most this many bytes.
inline constexpr int64_t kMaxReadMemory = 0x10000;

struct Options {
  // Instructions cpu-step-over runs per hold of the machine lock.
  int stepOverChunk = 10000;
  // extended-stack labels each word with what pushed it instead of "default".
  bool stackTypes = false;
};

class Zrcp;

// One connection's command state.
class ZrcpSession final : public Session {
 public:
  explicit ZrcpSession(Zrcp& owner) : zrcp(owner) {}
  std::string Banner() override;
  Reply HandleLine(std::string_view line, const std::function<bool()>& interrupted) override;
  void End() override;

  // One command line: a lookup in the command table; `keep` false ends the connection (the farewell is
  // in the text).
  Reply HandleCommand(
      std::string_view line, const std::function<bool()>& interrupted = [] { return false; });

 private:
  Zrcp& zrcp;
};

class Zrcp {
 public:
  Zrcp(machine::Machine& machine, z80::dis::Disassembler& dis, Options options = {});
  ~Zrcp();

  // Listens (TCP over IPv4) and starts accepting on a thread of its own.
  common::Error Listen(const std::string& host, uint16_t port);
  uint16_t Port() const;

  // Called by the emulator thread, which holds the machine lock, when a step stopped the machine: a
  // numbered breakpoint (kind 0, value its number) or a memory breakpoint (kind 1..3, value the address).
  // Formats the notice and queues it to the newest connection; never waits on the network.
  void BreakpointHit(ruzoz240::ComputerType& computer, uint16_t value, uint8_t kind);

  std::unique_ptr<ZrcpSession> NewSession() { return std::make_unique<ZrcpSession>(*this); }

  machine::Machine& machine() { return machine_; }
  z80::dis::Disassembler& disassembler() { return dis; }
  const Options& options() const { return options_; }

 private:
  machine::Machine& machine_;
  z80::dis::Disassembler& dis;
  Options options_;
  std::unique_ptr<Server> server;
};

// The reply texts shared by the commands and the notices (callers hold the machine lock).
std::string_view Prompt(const debug::Debugger& debugger);
std::string registersResponse(const z80::CPU& state);
std::string stateResponse(ruzoz240::ComputerType& computer, const z80::CPU& state);
std::string getNBytes(ruzoz240::ComputerType& computer, uint16_t address, size_t n);
// "Breakpoint fired: ..." without the disassembly: the first line of a notice.
std::string breakpointMessage(const debug::Debugger& debugger, uint16_t value, uint8_t kind);

}  // namespace remote
