/*
 * Pins down the CPU state record apart from running any instruction: how flags pack into a byte
 * and print as text, and how the whole record goes to JSON and back. JSON output is compared as
 * exact strings, so key order, key case and which fields are left out all count as part of the
 * format.
 */
#include <gtest/gtest.h>

#include "z80/cpu.h"
#include "z80/cpuJson.h"

namespace {

TEST(FlagsTypeTest, PackingAndText) {
  z80::FlagsType f;
  // Y is bit 5 and X is bit 3, so the two give 0x20 + 0x08 = 0x28, and the text shows them as
  // digits.
  f.Y = f.X = true;
  EXPECT_EQ(f.GetFlags(), 0x28);
  z80::FlagsType g;
  g.SetFlags(0x28);
  EXPECT_EQ(g.GetFlagsStr(), "--5-3---");
  g.SetFlags(0xFF);
  EXPECT_EQ(g.GetFlagsStr(), "SZ5H3PNC");
  EXPECT_EQ(g.GetFlags(), 0xFF);
  g.SetFlags(0);
  EXPECT_EQ(g.GetFlagsStr(), "--------");
  // Every byte must survive unpacking and repacking, so no bit may be dropped or shared between
  // flags.
  for (int v = 0; v < 256; ++v) {
    g.SetFlags(static_cast<uint8_t>(v));
    EXPECT_EQ(g.GetFlags(), v);
  }
}

TEST(CPURecordTest, IIFStr) {
  z80::CPU c;
  EXPECT_EQ(c.IIFStr(), "--");
  c.Iff2 = true;
  EXPECT_EQ(c.IIFStr(), "-2");
  c.Iff1 = true;
  EXPECT_EQ(c.IIFStr(), "12");
  c.Iff2 = false;
  EXPECT_EQ(c.IIFStr(), "1-");
}

// Zero and false fields are omitted, yet both flags objects are written even when empty.
TEST(CPURecordTest, ResetStateJSON) {
  z80::CPU c;
  c.A = 255;
  c.SP = 65535;
  c.Flags.SetFlags(0xFF);
  EXPECT_EQ(
      z80::ToJSON(c).dump(),
      R"({"a":255,"SP":65535,"flags":{"s":true,"z":true,"y":true,"h":true,"x":true,"p":true,"n":true,"c":true},"flagsAlt":{}})");
}

TEST(CPURecordTest, JSONRoundTripKeepsKeyOrder) {
  // Registers get distinct values so that a swapped pair shows up in the string.
  z80::CPU c;
  c.A = 1;
  c.B = 2;
  c.C = 3;
  c.D = 4;
  c.E = 5;
  c.H = 6;
  c.L = 7;
  c.AAlt = 8;
  c.BAlt = 9;
  c.CAlt = 10;
  c.DAlt = 11;
  c.EAlt = 12;
  c.HAlt = 13;
  c.LAlt = 14;
  c.IX = 0x1234;
  c.IY = 0x5678;
  c.I = 0x80;
  c.R = 0x7F;
  c.SP = 0xFFF0;
  c.PC = 0x0100;
  c.Flags.SetFlags(0x41);
  c.FlagsAlt.SetFlags(0x80);
  c.IMode = 2;
  c.Iff1 = true;
  c.Iff2 = true;
  c.Halted = true;
  c.DoDelayedDI = true;
  c.DoDelayedEI = true;
  c.CycleCount = 123456;
  c.InterruptOccurred = true;
  c.MemPtr = 0xABCD;
  auto j = z80::ToJSON(c);
  EXPECT_EQ(
      j.dump(),
      R"({"a":1,"b":2,"c":3,"d":4,"e":5,"h":6,"l":7,"AAlt":8,"BAlt":9,"CAlt":10,"DAlt":11,"EAlt":12,"HAlt":13,"LAlt":14,)"
      R"("IX":4660,"IY":22136,"i":128,"r":127,"SP":65520,"PC":256,"flags":{"z":true,"c":true},"flagsAlt":{"s":true},)"
      R"("IMode":2,"iff1":true,"iff2":true,"halted":true,"doDelayedDI":true,"doDelayedEI":true,"cycleCount":123456,)"
      R"("interruptOccurred":true,"memPtr":43981})");
  auto back = z80::CPUFromJSON(j);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, c);
}

TEST(CPURecordTest, JSONReading) {
  auto only = z80::CPUFromJSON(nlohmann::ordered_json::parse(R"({"flags":{},"flagsAlt":{},"unknown":5})"));
  ASSERT_TRUE(only.has_value());
  EXPECT_EQ(*only, z80::CPU{});

  // Keys match by exact case unless the second argument is true, which also covers keys inside the
  // flags object.
  auto exact = z80::CPUFromJSON(nlohmann::ordered_json::parse(R"({"A":7,"pc":9})"));
  ASSERT_TRUE(exact.has_value());
  EXPECT_EQ(exact->A, 0);
  EXPECT_EQ(exact->PC, 0);
  auto blind = z80::CPUFromJSON(nlohmann::ordered_json::parse(R"({"A":7,"pc":9,"FLAGS":{"Z":true}})"), true);
  ASSERT_TRUE(blind.has_value());
  EXPECT_EQ(blind->A, 7);
  EXPECT_EQ(blind->PC, 9);
  EXPECT_TRUE(blind->Flags.Z);

  // Out-of-range numbers, here one step past each end of a byte, and wrong types must yield an
  // error, not a truncated or converted value.
  for (const char* bad : {R"({"a":256})", R"({"a":-1})", R"({"a":"x"})", R"({"iff1":1})", R"({"flags":3})", R"([1])"}) {
    EXPECT_FALSE(z80::CPUFromJSON(nlohmann::ordered_json::parse(bad)).has_value()) << bad;
  }
}

}  // namespace
