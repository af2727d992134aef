#pragma once
// The entry points of the remote debugger for the start-up sequence and the emulator loop.

#include <cstdint>
#include <string>

#include "config/config.h"
#include "machine/machine.h"
#include "z80/dis/z80disasm.h"

namespace remote {

// Logs "Ready for debugger connections on host:port" (and a warning when other hosts may reach that
// address: the debugger has no authentication and reads and writes files), listens there (TCP over IPv4) and accepts on
// a thread of its own; returns at once. A listen failure prints its text on standard output and the emulator goes on
// without a remote debugger. Call once; machine and disassembler must live as long as the process.
void SetupTcpHandler(const config::TarvelConfig& config, machine::Machine& machine, z80::dis::Disassembler& dis);

// Whether other hosts may reach a server listening on `host`: an empty host (every interface) or one
// that resolves to an address outside the loopback range. A host that does not resolve is not listened
// on at all, so it counts as unreachable.
bool ReachableFromOtherHosts(const std::string& host);

// For the emulator loop, which holds the machine lock: a step stopped the machine (kind 0 and value the
// breakpoint number, or kind 1..3 and value the address). Queues the notice to the newest client without
// waiting; does nothing when no client is connected or the server is not running.
void BreakpointHit(ruzoz240::ComputerType& computer, uint16_t value, uint8_t kind);

}  // namespace remote
