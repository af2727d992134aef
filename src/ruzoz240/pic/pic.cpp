#include "ruzoz240/pic/pic.h"

#include "logger/logger.h"

namespace ruzoz240::pic {

uint8_t I8259::IRR() {
  uint8_t old = irr.load(std::memory_order_acquire);
  for (;;) {
    if (old == 0) return 0;
    // Keep every bit below the highest set one.
    uint8_t top = 0x80;
    while ((old & top) == 0) top >>= 1;
    uint8_t next = static_cast<uint8_t>(old & ~top);
    // On failure old is reloaded with the current value (a request raised meanwhile) and we retry.
    if (irr.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_acquire)) {
      return old;
    }
  }
}

void I8259::SetIRQ(uint8_t irq) {
  if (irq > 7) {
    LOG_W("SetIRQ out of range [0..7]: {}", irq);
    return;
  }
  irr.fetch_or(static_cast<uint8_t>(1u << irq), std::memory_order_acq_rel);
}

}  // namespace ruzoz240::pic
