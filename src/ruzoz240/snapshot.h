#pragma once
// Snapshot files: the processor's registers and the 64 KB it sees, as one JSON object. Reading, checking
// and decoding a file (and encoding and writing one) need no machine, so they run outside the machine
// lock; only taking a snapshot and applying one touch the computer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/files.h"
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
// The file through the file module, then ParseSnapshot.
common::Result<Snapshot> ReadSnapshot(const std::string& fileName);

// The compact JSON text: "cpu" then "memory" (131,072 upper-case hexadecimal digits).
common::Result<std::string> EncodeSnapshot(const Snapshot& snapshot);
// Encodes and replaces the file whole (new files rw-r--r-- less the umask), so a failed save leaves an
// old snapshot of the same name as it was.
common::Error WriteSnapshot(const std::string& fileName, const Snapshot& snapshot,
                            const common::files::WriteOps& ops = common::files::DefaultWriteOps());

}  // namespace ruzoz240
