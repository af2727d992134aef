#pragma once
// Programs a client loads by the kind of their file: a CP/M program (.com) started as our CP/M starts
// one, Intel HEX records (.hex) placed where they say, a raw image (.bin) at 0000h and a snapshot
// (.json). The files are read and parsed here, outside the machine lock; Machine::LoadProgram applies
// them under it.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "rom/layout.h"

namespace machine {

enum class ProgramKind { Com, Hex, Bin, Snapshot };

// By the name's extension, in any letter case; none for other extensions and for names without one.
std::optional<ProgramKind> ProgramKindOf(std::string_view path);

// Where a CP/M program is loaded and starts.
inline constexpr uint16_t kProgramStart = 0x0100;
// A program owns the memory from kProgramStart up to the system's work area.
inline constexpr uint16_t kProgramMemoryTop = rom::kTPATOP;
// The CCP calls a program with its own stack, one return address pushed: the SP a program starts with.
inline constexpr uint16_t kProgramStackPointer = rom::kMONSTK - 2;

// The largest Intel HEX file read: 64 KB of data in records of one byte each would take about 12 bytes a
// byte; files that large are no program for this machine.
inline constexpr size_t kHexFileLimit = 1 << 20;

// A run of bytes to place at an address.
struct HexChunk {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;
};

// Intel HEX text: data records (type 00) up to the end-of-file record (01), whose absence is an error;
// extended segment and linear address records (02, 04) are accepted while they keep the addresses
// within 64 KB, start address records (03, 05) are read and ignored. Lines may end in CR LF; blank lines
// are skipped; everything after the end-of-file record is ignored. Any malformed line, bad checksum or
// record beyond FFFFh is an error naming the line, and nothing is given back.
common::Result<std::vector<HexChunk>> ParseIntelHex(std::string_view text);

}  // namespace machine
