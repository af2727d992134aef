#pragma once
// Snapshots: the processor's registers and the 64 KB it sees, as the text of one JSON object. Checking,
// decoding and encoding need no machine, so they run outside the machine lock; only taking a snapshot
// and applying one touch the computer. The files are machine/'s.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "z80/cpu.h"

namespace ruzoz240 {

inline constexpr size_t kSnapshotMemoryChars = 2 * 0x10000;
// A saved snapshot is about 130 KB; even written with every character escaped it stays below this.
inline constexpr size_t kSnapshotFileLimit = 4 << 20;

struct Snapshot {
  z80::CPU cpu;
  std::vector<uint8_t> memory;  // the 65,536 bytes at 0000h..FFFFh
};

// Decodes a snapshot's text. Every check is made here, so applying the result cannot fail: a text over
// kSnapshotFileLimit (refused before it is parsed), one that is not JSON, a missing or mistyped member,
// a memory text shorter than 131,072 characters, or a pair that is not two hexadecimal digits (which is
// also logged at level E). Member names are matched without regard to letter case.
common::Result<Snapshot> ParseSnapshot(std::string_view text);

// The compact JSON text: "cpu" then "memory" (131,072 upper-case hexadecimal digits).
common::Result<std::string> EncodeSnapshot(const Snapshot& snapshot);

}  // namespace ruzoz240
