#pragma once
// The machine's serial interface: the mode/command protocol of the chip over two byte queues. No line or
// peer is attached: the receive queue is filled by the program (the start-up text), and the transmit queue
// only collects what the software sends.
// Knows no other chip. Called by the computer and the tests.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ruzoz240::usart {

class I8251 {
 public:
  // Status bits.
  static constexpr uint8_t kTxReady = 0x01;
  static constexpr uint8_t kRxReady = 0x02;
  static constexpr uint8_t kTxEmpty = 0x04;  // here: the transmitter is enabled
  // Status bit 0 drops once this many bytes were sent; nothing drains the queue, so bytes past it are
  // dropped without any visible difference.
  static constexpr size_t kTxCapacity = 16;

  // A write of port A1h: a mode word after power-on or an internal reset, a command word afterwards.
  void Command(uint8_t value);
  // A read of port A1h. Polled in tight loops: no allocation, no logging.
  uint8_t Status() const {
    uint8_t s = 0;
    if (txLen < kTxCapacity) s |= kTxReady;
    if (rxPos < bufferRx.size()) s |= kRxReady;
    if (txe) s |= kTxEmpty;
    return s;
  }
  // A write of port A0h.
  void Send(uint8_t value);
  // A read of port A0h: the next received byte, or 0 when the receiver is off or nothing is waiting.
  uint8_t Receive();
  // Appends bytes to the receive queue.
  void SetRxBytes(std::span<const uint8_t> bytes);
  // Internal reset: back to waiting for a mode word, both queues emptied.
  void Reset();
  // One clock from timer channel 1.
  void Tick() { ++counter; }
  void Ticks(uint32_t n) { counter += n; }

  // Inspection.
  uint64_t Counter() const { return counter; }
  uint8_t Mode() const { return mode; }
  uint8_t InitState() const { return initState; }
  bool RxEnabled() const { return rxe; }
  bool TxEnabled() const { return txe; }
  size_t RxPending() const { return bufferRx.size() - rxPos; }
  std::span<const uint8_t> TxBytes() const { return {bufferTx.data(), txLen}; }

 private:
  uint64_t counter = 0;
  uint8_t mode = 0;
  uint8_t initState = 0;                   // 0: next A1h write is a mode word; 3: a command word
  [[maybe_unused]] uint8_t syncChar1 = 0;  // reserved for synchronous mode; nothing fills them
  [[maybe_unused]] uint8_t syncChar2 = 0;
  std::vector<uint8_t> bufferRx;  // received bytes; rxPos is the next one to give
  size_t rxPos = 0;
  std::array<uint8_t, kTxCapacity> bufferTx{};
  size_t txLen = 0;
  bool rxe = false;
  bool txe = false;
};

}  // namespace ruzoz240::usart
