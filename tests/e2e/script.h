#pragma once
// Tables of BDOS and BIOS calls run inside the machine by SCRIPT.COM (script.asm): the test writes the
// operations and the FCBs into memory, types SCRIPT at the CP/M prompt, and reads back the registers
// each call returned. Records are filled and checked with one pattern, which PatternRecord mirrors.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cpmdisk.h"
#include "machine.h"

namespace e2e {

// Where SCRIPT.COM finds its operations and leaves its results, and the memory the tests give it.
inline constexpr uint16_t kOps = 0x2000, kResults = 0x3000, kDone = 0x3800, kWaiting = 0x3801;
inline constexpr size_t kMaxOps = 512;
inline constexpr uint16_t kBuf = 0x3A00, kBuf2 = 0x3A80;  // record buffers
inline constexpr uint16_t kSave = 0x3B00;                 // what Copy keeps for the test to look at
inline constexpr uint16_t kFree = 0x4000;                 // from here on the test's own
inline constexpr uint16_t Fcb(int n) {
  return static_cast<uint16_t>(0x3900 + 0x40 * n);
}

// BDOS functions.
enum : uint8_t {
  kSelect = 14,
  kOpen = 15,
  kClose = 16,
  kFirst = 17,
  kNext = 18,
  kDelete = 19,
  kRead = 20,
  kWrite = 21,
  kMake = 22,
  kCurrent = 25,
  kDma = 26,
  kSetAttr = 30,
  kReadRand = 33,
  kWriteRand = 34,
  kSize = 35,
  kSetRand = 36,
  kWriteZero = 40,
};
// BIOS entries, numbered from BOOT.
enum : uint8_t {
  kHome = 8,
  kSelDsk = 9,
  kSetTrk = 10,
  kSetSec = 11,
  kSetDma = 12,
  kBRead = 13,
  kBWrite = 14,
  kSecTran = 16
};

// What an operation's A must be: anything, a directory code 0-3, or exactly a value.
inline constexpr int kAny = -1, kDir = -2;

// The 128 bytes SCRIPT.COM's fill writes for record n with tag t.
inline std::vector<uint8_t> PatternRecord(uint32_t n, uint8_t tag) {
  std::vector<uint8_t> r(128);
  r[0] = static_cast<uint8_t>(n);
  r[1] = static_cast<uint8_t>(n >> 8);
  r[2] = static_cast<uint8_t>(n >> 16);
  r[3] = tag;
  const unsigned base = 7 * (n & 0xFF) + 13 * ((n >> 8) & 0xFF) + 29 * tag;
  for (unsigned j = 4; j < 128; ++j) r[j] = static_cast<uint8_t>(base + j);
  return r;
}

// A file of records 0 .. count-1 of the pattern.
inline std::vector<uint8_t> PatternFile(uint32_t count, uint8_t tag) {
  std::vector<uint8_t> file;
  for (uint32_t n = 0; n < count; ++n) {
    const auto r = PatternRecord(n, tag);
    file.insert(file.end(), r.begin(), r.end());
  }
  return file;
}

struct Result {
  uint8_t a, l, h, b;
  unsigned hl() const { return l | h << 8; }
};

class Script {
 public:
  Script& Bdos(uint8_t fn, uint16_t de, int expect = kAny) { return Add({1, fn, Lo(de), Hi(de)}, expect); }
  Script& Bios(uint8_t entry, uint16_t bc, uint16_t de = 0, int expect = kAny) {
    return Add({2, entry, Lo(bc), Hi(bc), Lo(de), Hi(de)}, expect);
  }
  Script& Fill(uint16_t buf, uint32_t record, uint8_t tag) { return Add(Record(3, buf, record, tag), kAny); }
  // A is the number of bytes that differ from the pattern: 0 is expected.
  Script& Check(uint16_t buf, uint32_t record, uint8_t tag) { return Add(Record(4, buf, record, tag), 0); }
  Script& Poke(uint16_t at, uint8_t value) { return Add({5, value, Lo(at), Hi(at)}, kAny); }
  Script& Copy(uint16_t to, uint16_t from, uint8_t count) {
    return Add({6, count, Lo(to), Hi(to), Lo(from), Hi(from)}, kAny);
  }
  // Stops until the test clears kWaiting (Rig::RunWaiting).
  Script& Wait() { return Add({7}, kAny); }

  // The random record number r0-r2 of FCB n.
  Script& Record(int n, uint32_t record) {
    const auto at = static_cast<uint16_t>(Fcb(n) + 33);
    return Poke(at, static_cast<uint8_t>(record))
        .Poke(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(record >> 8))
        .Poke(static_cast<uint16_t>(at + 2), static_cast<uint8_t>(record >> 16));
  }
  Script& File(uint8_t fn, int n, int expect) { return Bdos(fn, Fcb(n), expect); }

  std::vector<std::array<uint8_t, 8>> ops;
  std::vector<int> expect;

 private:
  static uint8_t Lo(unsigned v) { return static_cast<uint8_t>(v); }
  static uint8_t Hi(unsigned v) { return static_cast<uint8_t>(v >> 8); }
  static std::array<uint8_t, 8> Record(uint8_t kind, uint16_t buf, uint32_t n, uint8_t tag) {
    return {kind, 0, Lo(buf), Hi(buf), Lo(n), Hi(n), static_cast<uint8_t>(n >> 16), tag};
  }
  Script& Add(std::array<uint8_t, 8> op, int want) {
    ops.push_back(op);
    expect.push_back(want);
    return *this;
  }
};

// SCRIPT.COM saved on the current drive (at the CP/M prompt).
inline void InstallScript(Machine& m) {
  const auto program = TestProgram("script.com");
  m.Poke(0x0100, program);
  m.CcpCommand("SAVE " + std::to_string((program.size() + 255) / 256) + " SCRIPT.COM");
}

// FCB n: the drive byte, the 11 characters of the name, ex and s2; the rest zero.
inline void SetFcb(Machine& m, int n, uint8_t drive, std::string_view name, uint8_t ex = 0, uint8_t s2 = 0) {
  std::vector<uint8_t> fcb(36, 0);
  fcb[0] = drive;
  for (size_t i = 0; i < 11; ++i) fcb[1 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : ' ';
  fcb[12] = ex;
  fcb[14] = s2;
  m.Poke(Fcb(n), fcb);
}

inline std::vector<uint8_t> Bytes(Machine& m, uint16_t at, size_t n) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < n; ++i) out.push_back(m.Peek(static_cast<uint16_t>(at + i)));
  return out;
}

// Puts the script into memory and types SCRIPT at the prompt.
inline void StartScript(Machine& m, const Script& s) {
  ASSERT_LT(s.ops.size(), kMaxOps);
  std::vector<uint8_t> bytes;
  for (const auto& op : s.ops) bytes.insert(bytes.end(), op.begin(), op.end());
  bytes.resize(bytes.size() + 8, 0);
  m.Poke(kOps, bytes);
  m.Type("SCRIPT\r");
}

// The results of a script that has ended, each operation's A checked against what it expects.
inline std::vector<Result> ScriptResults(Machine& m, const Script& s) {
  EXPECT_EQ(m.Peek(kDone), 0xA5) << "the script did not end\n" << m.Screen();
  std::vector<Result> out;
  for (size_t i = 0; i < s.ops.size(); ++i) {
    const auto r = Bytes(m, static_cast<uint16_t>(kResults + 4 * i), 4);
    out.push_back({r[0], r[1], r[2], r[3]});
    const int want = s.expect[i];
    const auto& op = s.ops[i];
    const std::string what =
        "operation " + std::to_string(i) + " (kind " + std::to_string(op[0]) + ", " + std::to_string(op[1]) + ")";
    if (want == kDir) {
      EXPECT_LE(r[0], 3) << what << " gave " << int{r[0]} << ", not a directory code";
    } else if (want != kAny) {
      EXPECT_EQ(r[0], want) << what;
    }
  }
  return out;
}

// Floppy images for B: and C: (C: takes B:'s when it has none of its own).
inline config::TarvelConfig WithDisks(const CpmDisk& b, const CpmDisk* c = nullptr) {
  config::TarvelConfig conf;
  conf.FDC.FloppyB = b.Path();
  conf.FDC.FloppyC = (c ? c : &b)->Path();
  return conf;
}

// The machine at the CP/M prompt with SCRIPT.COM on A:, the disks loaded.
class Rig {
 public:
  explicit Rig(const CpmDisk& b, const CpmDisk* c = nullptr) : m(WithDisks(b, c)) {
    EXPECT_TRUE(m.RunUntilCcpPrompt()) << m.Screen();
    EXPECT_FALSE(m.M().LoadFloppy(0));
    EXPECT_FALSE(m.M().LoadFloppy(1));
    InstallScript(m);
  }

  void SetFcb(int n, uint8_t drive, std::string_view name, uint8_t ex = 0, uint8_t s2 = 0) {
    e2e::SetFcb(m, n, drive, name, ex, s2);
  }

  // Runs the script to its end.
  std::vector<Result> Run(const Script& s) {
    StartScript(m, s);
    EXPECT_TRUE(m.RunUntilCcpPrompt(60 * kSecond)) << m.Screen();
    return ScriptResults(m, s);
  }

  // Runs the script up to its Wait, calls `paused`, then lets it finish.
  template <class F>
  std::vector<Result> RunWaiting(const Script& s, F paused) {
    StartScript(m, s);
    EXPECT_TRUE(m.RunUntil([&] { return m.Peek(kWaiting) == 1; }, 60 * kSecond)) << m.Screen();
    paused();
    m.Poke(kWaiting, {0});
    EXPECT_TRUE(m.RunUntilCcpPrompt(60 * kSecond)) << m.Screen();
    return ScriptResults(m, s);
  }

  std::vector<uint8_t> Bytes(uint16_t at, size_t n) { return e2e::Bytes(m, at, n); }
  // The 24-bit random record number of FCB n.
  uint32_t RecordOf(int n) {
    const auto r = Bytes(static_cast<uint16_t>(Fcb(n) + 33), 3);
    return r[0] | r[1] << 8 | r[2] << 16;
  }

  Machine m;
};

}  // namespace e2e
