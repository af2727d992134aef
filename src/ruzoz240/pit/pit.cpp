#include "ruzoz240/pit/pit.h"

namespace ruzoz240::pit {

void I8253::Configure(uint8_t control) {
  uint8_t ch = control >> 6;
  if (ch >= kChannels) return;  // there is no fourth channel: leave the three alone
  Timer8253Ch& c = channel[ch];
  c.started = false;
  c.rl = (control >> 4) & 3;
  c.mode = (control >> 1) & 7;
  c.fb = true;
  c.bcd = (control & 1) != 0;
  c.load = 0;
}

void I8253::Load(uint8_t ch, uint8_t value) {
  if (ch >= kChannels) return;
  Timer8253Ch& c = channel[ch];
  const uint16_t hi = static_cast<uint16_t>(value << 8);
  switch (c.rl) {
    case 0:  // high byte first, then low byte (this model has no latch command)
      if (c.fb) {
        c.load = hi;
        c.fb = false;
      } else {
        c.load |= value;
        c.started = true;
      }
      break;
    case 1:  // low byte only
      c.load = static_cast<uint16_t>((c.load & 0xFF00) | value);
      c.started = true;
      break;
    case 2:  // high byte only
      c.load = static_cast<uint16_t>(hi | (c.load & 0x00FF));
      c.started = true;
      break;
    default:  // 3: low byte, then high byte; only this mode copies the count into the counter
      if (c.fb) {
        c.load = value;
        c.fb = false;
      } else {
        c.load = static_cast<uint16_t>(hi | (c.load & 0x00FF));
        c.started = true;
        c.counter = c.load;
      }
      break;
  }
}

}  // namespace ruzoz240::pit
