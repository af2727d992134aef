// Drives the interval timer and the serial interface with any sequence of port operations. The serial
// receive queue is checked against a plain double-ended queue.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "logger/logger.h"
#include "ruzoz240/pit/pit.h"
#include "ruzoz240/usart/usart.h"

namespace {

// The trap stops the process at the broken rule, also in a build where assert would be compiled
// out.
void check(bool ok) {
  if (!ok) __builtin_trap();
}

// A field added to Timer8253Ch has to be added here too, or a change to it goes unnoticed.
bool same(const ruzoz240::pit::Timer8253Ch& a, const ruzoz240::pit::Timer8253Ch& b) {
  return a.rl == b.rl && a.mode == b.mode && a.bcd == b.bcd && a.load == b.load && a.counter == b.counter &&
         a.fb == b.fb && a.started == b.started && a.fired == b.fired;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logger::SetSink([](std::string_view) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ruzoz240::pit::I8253 pit;
  ruzoz240::usart::I8251 usart;
  std::deque<uint8_t> rx;  // what the receive queue must hold
  size_t sent = 0;
  // Input goes in pairs, operation then value; a single byte left at the end is ignored.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i] % 12;
    const uint8_t v = data[i + 1];
    switch (op) {
      case 0: {
        const auto before = pit.channel;
        pit.Configure(v);
        // C0h and above select none of the three channels, so all of them must stay as they were.
        if ((v >> 6) == 3) {
          for (int c = 0; c < 3; ++c) check(same(pit.channel[c], before[c]));
        }
        break;
      }
      // The byte loaded is the operation byte itself (1, 13, 25 up to 253); v only picks the
      // channel.
      case 1: pit.Load(v & 3, data[i]); break;
      case 2: {
        const uint8_t ch = v & 3;
        for (int t = 0; t < (v >> 2) * 100; ++t) pit.Tick(ch);
        break;
      }
      case 3: {
        const uint8_t ch = v & 3;
        const bool f = pit.Fired(ch);
        // Reading the flag clears it, so a second read must give false.
        check(!pit.Fired(ch));
        check(ch < 3 || (!f && !pit.Started(ch) && pit.Counter(ch) == 0));
        break;
      }
      case 4: {
        // Read before Command, which may change the state this depends on.
        const bool reset = usart.InitState() == 3 && (v & 0x40);
        usart.Command(v);
        if (reset) {
          rx.clear();
          sent = 0;
        }
        break;
      }
      case 5:
        // Only a reset lowers this count, so after 16 sends status bit 0 must stay clear, whatever
        // Tick does.
        if (usart.TxEnabled()) ++sent;
        usart.Send(v);
        break;
      case 6: {
        const bool enabled = usart.RxEnabled();
        const uint8_t b = usart.Receive();
        if (enabled && !rx.empty()) {
          check(b == rx.front());
          rx.pop_front();
        } else {
          check(b == 0);
        }
        break;
      }
      case 7: {
        std::vector<uint8_t> bytes;
        // The index does not skip these bytes: they are also run as operations afterwards.
        for (size_t k = 0; k < v && i + 2 + k < size; ++k) bytes.push_back(data[i + 2 + k]);
        usart.SetRxBytes(bytes);
        rx.insert(rx.end(), bytes.begin(), bytes.end());
        break;
      }
      case 8:
        usart.Reset();
        rx.clear();
        sent = 0;
        break;
      case 9: usart.Tick(); break;
      default: break;
    }
    const uint8_t s = usart.Status();
    check((s & ~0x07) == 0);
    check(((s & 0x02) != 0) == !rx.empty());
    check(((s & 0x01) != 0) == (sent < 16));
    check(usart.RxPending() == rx.size());
  }
  return 0;
}
