// Snapshot decoding on arbitrary bytes: never crashes; what it accepts is applied to a machine exactly
// (read back through the same all-RAM mapping it gives the same bytes), and encoding it again gives a
// text that decodes to the same record.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "logger/logger.h"
#include "ruzoz240/computer.h"
#include "ruzoz240/snapshot.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

ruzoz240::ComputerType& Machine() {
  static std::unique_ptr<ruzoz240::ComputerType> computer = [] {
    logger::SetSink([](std::string_view) {});
    const std::vector<uint8_t> blank(0x2000, 0);
    auto c = ruzoz240::NewComputer(ruzoz240::RomImages{blank, blank});
    c->Mem().Configure(0x10);  // all RAM: four distinct blocks, so what is written reads back
    return c;
  }();
  return *computer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto snap = ruzoz240::ParseSnapshot(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!snap) {
    check(!snap.error().message().empty());
    return 0;
  }
  check(snap->memory.size() == 0x10000);
  auto& c = Machine();
  c.ApplySnapshot(*snap);
  check(c.TakeSnapshot().memory == snap->memory);

  auto text = ruzoz240::EncodeSnapshot(*snap);
  check(text.has_value());
  auto again = ruzoz240::ParseSnapshot(*text);
  check(again.has_value() && again->memory == snap->memory && again->cpu == snap->cpu);
  return 0;
}
