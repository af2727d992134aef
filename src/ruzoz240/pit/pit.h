#pragma once
// The machine's programmable interval timer: three down-counters with the load protocol and the counting
// modes the machine's software uses. No gates, no output pins (only the fired flag), no latch command, no
// read-back and no BCD counting.
// Knows no other chip: the computer routes its outputs. Called by the computer and the tests.

#include <array>
#include <cstdint>

namespace ruzoz240::pit {

struct Timer8253Ch {
  uint8_t rl = 0;        // read/load mode, control bits 5-4
  uint8_t mode = 0;      // counting mode, control bits 3-1
  bool bcd = false;      // control bit 0; stored only, counting is binary
  uint16_t load = 0;     // the assembled count; the reload value in mode 3
  uint16_t counter = 0;  // the current count, wraps from 0 to FFFFh
  bool fb = true;        // the next byte is the first of a pair (two-byte load modes)
  bool started = false;  // counts on each tick
  bool fired = false;    // reached terminal count; cleared by Fired()
};

class I8253 {
 public:
  static constexpr uint8_t kChannels = 3;

  // A control word as written to port 63h. Channel bits 11 name no channel and are ignored.
  void Configure(uint8_t control);
  // One count byte for a channel, as written to ports 60h..62h.
  void Load(uint8_t ch, uint8_t value);

  // One clock for a channel. Runs about 1.5 million times a second per channel: kept inline.
  void Tick(uint8_t ch) {
    if (ch >= kChannels) return;
    Timer8253Ch& c = channel[ch];
    if (!c.started) return;
    if (c.counter-- != 1) return;
    switch (c.mode) {
      case 0:
        c.started = false;
        c.fired = true;
        break;
      case 1:
      case 2: c.started = false; break;
      case 3:
        c.counter = c.load;
        c.fired = true;
        break;
      default:  // 4..7: keep counting down through zero
        break;
    }
  }

  // n clocks for a channel, each followed by a read of its fired flag, as the timer clock does them: how
  // many of those reads gave true. Worked out in closed form, so a run of clocks between two
  // instructions costs about as much as one; inline for the same reason as Tick.
  uint32_t Ticks(uint8_t ch, uint32_t n) {
    if (ch >= kChannels || n == 0) return 0;
    Timer8253Ch& c = channel[ch];
    // A flag still standing is read by the first clock's read, together with a fire on that clock.
    const bool standing = c.fired;
    c.fired = false;
    uint32_t fires = 0;
    // The clock that takes the count from 1 to 0; a count of 0 first wraps through FFFFh.
    const uint32_t terminal = c.counter == 0 ? 0x10000 : c.counter;
    if (!c.started) {
      // no clock counts
    } else if (c.mode >= 4 || n < terminal) {
      c.counter = static_cast<uint16_t>(c.counter - n);  // 4..7 count down through zero without a stop
    } else {
      switch (c.mode) {
        case 0:
          c.counter = 0;
          c.started = false;
          fires = 1;
          break;
        case 1:
        case 2:
          c.counter = 0;
          c.started = false;
          break;
        default: {  // 3: reloads and fires again every `load` clocks
          const uint32_t period = c.load == 0 ? 0x10000 : c.load;
          uint32_t rest = n - terminal;
          fires = 1;
          if (rest >= period) {  // runs are mostly shorter than a period: no division then
            fires += rest / period;
            rest %= period;
          }
          c.counter = static_cast<uint16_t>(c.load - rest);
          break;
        }
      }
    }
    if (standing && !(fires != 0 && terminal == 1)) ++fires;
    return fires;
  }

  // The channel's fired flag; reading it clears it.
  bool Fired(uint8_t ch) {
    if (ch >= kChannels) return false;
    bool f = channel[ch].fired;
    channel[ch].fired = false;
    return f;
  }
  // Whether the channel counts.
  bool Started(uint8_t ch) const { return ch < kChannels && channel[ch].started; }
  // The interface's original name for Started, kept for its callers; it asks, it starts nothing.
  bool Start(uint8_t ch) const { return Started(ch); }
  uint16_t Counter(uint8_t ch) const { return ch < kChannels ? channel[ch].counter : 0; }

  std::array<Timer8253Ch, kChannels> channel{};
};

}  // namespace ruzoz240::pit
