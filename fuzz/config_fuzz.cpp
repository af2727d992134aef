// The configuration reader on arbitrary text: it never crashes, and whatever it accepts comes out
// complete (every text filled in, the port in range, a host named).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config.h"
#include "logger/logger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    logger::SetSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  const auto conf = config::ParseConfig(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!conf) {
    if (conf.error().message().empty()) std::abort();
    return 0;
  }
  if (conf->LogFile.empty() || conf->LogLevel.empty() || conf->MonitorFile.empty() || conf->CPMFile.empty() ||
      conf->Debugger.Host.empty() || conf->Debugger.Port < 80 || conf->Debugger.Port > 65535) {
    std::abort();
  }
  const config::TarvelConfig copy = conf->Clone();
  if (copy.Debugger.Port != conf->Debugger.Port || copy.FDC.FloppyB != conf->FDC.FloppyB) std::abort();
  return 0;
}
