#include "ruzoz240/usart/usart.h"

#include "logger/logger.h"

namespace ruzoz240::usart {

void I8251::Command(uint8_t value) {
  if (initState == 0) {
    // Every mode word, asynchronous or synchronous, leads straight to command words.
    mode = value;
    initState = 3;
    return;
  }
  if (value & 0x40) {
    Reset();
    return;
  }
  rxe = (value & 0x04) != 0;
  txe = (value & 0x01) != 0;
}

void I8251::Send(uint8_t value) {
  if (!txe) return;
  if (txLen < kTxCapacity) bufferTx[txLen++] = value;
  LOG_D("Send byte: {:x}", value);
}

uint8_t I8251::Receive() {
  if (!rxe) {
    LOG_D("Receive: receiver disabled");
    return 0;
  }
  if (rxPos >= bufferRx.size()) {
    LOG_D("Receive: empty buffer");
    return 0;
  }
  uint8_t b = bufferRx[rxPos++];
  if (rxPos == bufferRx.size()) {
    // Drained: start over at the front, keeping the storage.
    bufferRx.clear();
    rxPos = 0;
  }
  LOG_D("Receive: {:x}", b);
  return b;
}

void I8251::SetRxBytes(std::span<const uint8_t> bytes) {
  if (rxPos > 0) {
    // Drop what was already read before growing, so a long-lived queue does not keep it forever.
    bufferRx.erase(bufferRx.begin(), bufferRx.begin() + static_cast<std::ptrdiff_t>(rxPos));
    rxPos = 0;
  }
  bufferRx.insert(bufferRx.end(), bytes.begin(), bytes.end());
}

void I8251::Reset() {
  counter = 0;
  mode = 0;
  initState = 0;
  bufferRx.clear();
  rxPos = 0;
  txLen = 0;
  rxe = false;
  txe = false;
}

}  // namespace ruzoz240::usart
