#pragma once
// One line of Zilog assembly for the machine code at an address, read through the bus.
// Knows no machine beyond the bus. Called by the remote server and the tests.
//
// The disassembler reads memory with MemRead only: nothing is written, no port is touched and the core's
// access log never sees these reads. Its read cursor makes it single-user: callers serialise Disassm
// (the remote debugger calls it under the machine lock, which also keeps the reads off a running step).

#include <cstdint>
#include <memory>
#include <string>

#include "z80/cpu.h"

namespace z80::dis {

class Disassembler {
 public:
  explicit Disassembler(z80::MemIoRW& theBus) : bus(theBus) {}

  // "  %04X " followed by the instruction text, e.g. "  0100 JR NZ, 0x0107".
  std::string Disassm(uint16_t pc);

 private:
  uint8_t getByte() { return bus.MemRead(pc++); }
  std::string getB();
  std::string getW();
  std::string getRel();
  std::string jp(const char* op, const char* cond);
  std::string jr(const char* op, const char* cond);
  std::string opocodeCB();
  std::string opocodeDD(uint8_t op);
  std::string opocodeDDCB(uint8_t op1, uint8_t op2);
  std::string opocodeED();
  std::string unprefixed(uint8_t op);

  uint16_t pc = 0;
  z80::MemIoRW& bus;
};

std::unique_ptr<Disassembler> NewDisassembler(z80::MemIoRW& core);

}  // namespace z80::dis
