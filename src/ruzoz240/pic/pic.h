#pragma once
// The machine's interrupt controller, reduced to what the machine uses: a request latch that the running
// program polls through port 80h (the read is also the acknowledgement) and a stored control byte.
// Nothing drives the processor's interrupt input from it.
// Knows no other chip. Called by the computer and the tests.
//
// irr is touched from two threads (the GUI thread raises the key request, the emulator thread reads and
// clears), so every update of it is one indivisible read-modify-write.

#include <atomic>
#include <cstdint>

namespace ruzoz240::pic {

class I8259 {
 public:
  I8259() = default;
  I8259(const I8259&) = delete;
  I8259& operator=(const I8259&) = delete;

  // The request register as it was; its highest-numbered set bit is cleared on the way.
  uint8_t IRR();
  // Raises request irq (0..7); a number above 7 is logged and changes nothing.
  void SetIRQ(uint8_t irq);
  // Withdraws request irq (0..7) if it is pending, as no port read does.
  void ClearIRQ(uint8_t irq) { irr.fetch_and(static_cast<uint8_t>(~(1u << (irq & 7))), std::memory_order_acq_rel); }

  // Power-on state: no request pending, control byte 0.
  void Reset() {
    irr.store(0, std::memory_order_release);
    csw = 0;
  }

  uint8_t CSW() const { return csw; }
  void SetCSW(uint8_t value) { csw = value; }

  // The pending requests without acknowledging any (for inspection; no port reads it).
  uint8_t PeekIRR() const { return irr.load(std::memory_order_acquire); }

 private:
  std::atomic<uint8_t> irr{0};
  uint8_t csw = 0;
};

}  // namespace ruzoz240::pic
