/*
 * Starts the remote debugger's server and passes breakpoint stops on to it. The two sides meet in
 * one atomic pointer: the start-up thread sets it after listening has succeeded, and the emulator
 * thread reads it at each stop.
 */
#include "remote/listener.h"

#include <fmt/format.h>

#include <asio.hpp>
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
  if (ReachableFromOtherHosts(host)) {
    LOG_W(
        "The remote debugger listens on {}:{}, which is not a loopback address: any host that reaches it "
        "can read and write your files through the debugger",
        host, port);
  }
  Options options;
  options.stackTypes = config.Debugger.StackTypes;
  auto* z = new Zrcp(machine, dis, options);
  if (auto err = z->Listen(host, port)) {
    std::fputs((err.message() + "\n").c_str(), stdout);
    std::fflush(stdout);
    delete z;
    return;
  }
  // Published last, so the emulator thread finds either no server or one that is already
  // listening.
  theServer.store(z);
}

bool ReachableFromOtherHosts(const std::string& host) {
  if (host.empty()) return true;
  asio::io_context io;
  asio::ip::tcp::resolver resolver(io);
  asio::error_code ec;
  const auto results = resolver.resolve(asio::ip::tcp::v4(), host, "0", ec);
  if (ec) return false;
  for (const auto& entry : results) {
    // One address outside loopback is enough, even if the host also resolves to loopback ones.
    if (!entry.endpoint().address().is_loopback()) return true;
  }
  return false;
}

void BreakpointHit(ruzoz240::ComputerType& computer, uint16_t value, uint8_t kind) {
  // The emulator thread starts before the server is set up, so a null pointer is normal here, as
  // it is when the debugger is disabled.
  if (Zrcp* z = theServer.load(std::memory_order_acquire)) z->BreakpointHit(computer, value, kind);
}

}  // namespace remote
