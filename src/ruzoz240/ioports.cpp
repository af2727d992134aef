// The port map: the low byte of the port address selects the device; every write is latched first.

#include "logger/logger.h"
#include "ruzoz240/computer.h"

namespace ruzoz240 {

uint8_t ComputerType::IORead(uint16_t port) {
  switch (port & 0xFF) {
    case 0x20: return fdc->Status();
    case 0x21: return fdc->Track();
    case 0x22: return fdc->Sector();
    // Reading this port is not passive: during a transfer it consumes a byte, and the last one
    // ends the command.
    case 0x23: return fdc->Data();
    case 0x24: return fdc->Drq();
    case 0x25: return fdc->GetFloppy();
    case 0x40: return readKeyLatch();
    case 0x41: return ioPorts[0x41];
    case 0x80: return pic.IRR();
    case 0x81: return pic.CSW();
    case 0xA0: return usart.Receive();
    case 0xA1: return usart.Status();
    // Other ports give back the value last held in their latch.
    default: LOG_D("IORead from port: {:x}", port); return ioPorts[port & 0xFF];
  }
}

void ComputerType::IOWrite(uint16_t port, uint8_t value) {
  const uint8_t p = port & 0xFF;
  // This latch array also backs the keyboard: latchKey puts the key code in entry 40h and clears
  // the top two bits of entry 41h for a Ctrl key.
  ioPorts[p] = value;
  switch (p) {
    case 0x20: fdc->SetCmd(value); break;
    case 0x21: fdc->SetTrackNo(value); break;
    case 0x22: fdc->SetSectorNo(value); break;
    case 0x23: fdc->SetData(value); break;
    case 0x25: fdc->SetFloppy(value); break;
    case 0x60:
    case 0x61:
    case 0x62: pit.Load(p - 0x60, value); break;
    case 0x63: pit.Configure(value); break;
    case 0x81: pic.SetCSW(value); break;
    case 0xA0: usart.Send(value); break;
    case 0xA1: usart.Command(value); break;
    case 0xC0: vShift = value; break;
    case 0xC1:
      // Takes effect only while the last value written to C3h was 80h; otherwise the byte is just
      // latched.
      if (dd17EnableOut) memory.Configure(value);
      break;
    case 0xC2: hShift = value; break;
    case 0xC3: dd17EnableOut = value == 0x80; break;
    case 0xE1:
      // CBh, for example, shows block 7 in colour with palette 3 and background 1.
      vRAM = &memory.Block((value & 0x80) ? 7 : 3);
      colorMode = (value & 0x40) != 0;
      screenWidth = colorMode ? kColorWidth : kMonoWidth;
      palette = value & 0x07;
      bgColor = (value >> 3) & 0x07;
      break;
    default: break;
  }
}

}  // namespace ruzoz240
