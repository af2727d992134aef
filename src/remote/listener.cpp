#include "remote/listener.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>

#include "logger/logger.h"
#include "remote/zrcp.h"

namespace remote {

namespace {
// The one server of the process. It lives until the process ends (never destroyed, so exit does not wait
// on connection threads).
std::atomic<Zrcp*> theServer{nullptr};
}  // namespace

void SetupTcpHandler(const config::TarvelConfig& config, machine::Machine& machine, z80::dis::Disassembler& dis) {
  const std::string& host = config.Debugger.Host;
  const auto port = static_cast<uint16_t>(config.Debugger.Port);
  LOG_I("Ready for debugger connections on {}:{}", host, port);
  Options options;
  options.stackTypes = config.Debugger.StackTypes;
  auto* z = new Zrcp(machine, dis, options);
  if (auto err = z->Listen(host, port)) {
    std::fputs((err.message() + "\n").c_str(), stdout);
    std::fflush(stdout);
    delete z;
    return;
  }
  theServer.store(z);
}

void BreakpointHit(ruzoz240::ComputerType& computer, uint16_t value, uint8_t kind) {
  if (Zrcp* z = theServer.load(std::memory_order_acquire)) z->BreakpointHit(computer, value, kind);
}

}  // namespace remote
