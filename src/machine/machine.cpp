#include "machine/machine.h"

#include <fmt/format.h>

#include "logger/logger.h"

namespace machine {

namespace fdc = ruzoz240::fdc;
namespace {

common::Error checkDrive(int drive) {
  if (drive < 0 || drive >= fdc::kDrives) return common::Error(fmt::format("DriveNo {} out of range", drive));
  return {};
}

}  // namespace

common::Error Machine::SaveFloppy(int drive) {
  if (auto err = checkDrive(drive)) return err;
  return SaveFloppyAs(drive, Drive(drive).file);
}

common::Error Machine::SaveFloppyAs(int drive, const std::string& file) {
  if (auto err = checkDrive(drive)) return err;
  auto disk = std::make_unique<fdc::Disk>();
  const uint64_t writes = With([&](ComputerType& c) {
    *disk = c.Fdc().Sectors(drive);
    return c.Fdc().Writes(drive);
  });
  if (auto err = saveFloppy(*disk, file)) return err;
  With([&](ComputerType& c) {
    files[static_cast<size_t>(drive)] = file;
    c.Fdc().MarkSaved(drive, writes);
  });
  return {};
}

common::Error Machine::LoadFloppy(int drive) {
  if (auto err = checkDrive(drive)) return err;
  return InsertFloppy(drive, Drive(drive).file);
}

common::Error Machine::InsertFloppy(int drive, const std::string& file) {
  if (auto err = checkDrive(drive)) return err;
  auto disk = std::make_unique<fdc::Disk>();
  With([&](ComputerType& c) { *disk = c.Fdc().Sectors(drive); });
  // A load that fails changes neither the disk nor the drive's file: a file that does not open (a FIFO
  // or a device is refused at once rather than waited on), an empty or short one, a read error. Half a
  // new image over the old disk, under the new file's name, would be neither disk.
  if (common::Error err = loadFloppy(*disk, file)) return err;
  With([&](ComputerType& c) {
    c.Fdc().SetSectors(drive, *disk);
    files[static_cast<size_t>(drive)] = file;
  });
  return {};
}

common::Error Machine::NewBlankFloppy(int drive, const std::string& file) {
  if (auto err = checkDrive(drive)) return err;
  auto blank = std::make_unique<fdc::Disk>();
  for (auto& sector : *blank) sector.assign(fdc::kSectorSize, 0xE5);
  if (auto err = saveFloppy(*blank, file)) return err;
  return InsertFloppy(drive, file);
}

Machine::DriveState Machine::Drive(int drive) {
  if (checkDrive(drive)) return {};
  return With([&](ComputerType& c) { return DriveState{files[static_cast<size_t>(drive)], c.Fdc().Modified(drive)}; });
}

void Machine::Dump(uint16_t start, uint16_t length) {
  const auto end = static_cast<uint16_t>(start + length);
  const size_t count = end > start ? end - start : 0;
  // A file that cannot be opened logs its error alone; a failed write says what it was writing.
  auto out = common::files::Replacement::Begin("dump.dat", 0666);
  if (!out) {
    LOG_E("{}", out.error().message());
    return;
  }
  const std::vector<uint8_t> bytes = With([&](ComputerType& c) { return c.MemBytes(start, count); });
  if (common::Error err = out->Write(bytes.data(), bytes.size())) {
    LOG_E("Save memory dump failed:{}", err.message());
    return;
  }
  if (common::Error err = out->Commit()) {
    LOG_E("{}", err.message());
    return;
  }
  LOG_D("Memory dump saved successfully");
}

common::Error Machine::SaveMemory(const std::string& fileName, uint16_t start, size_t count) {
  const std::vector<uint8_t> bytes = With([&](ComputerType& c) { return c.MemBytes(start, count); });
  return common::files::ReplaceFile(fileName,
                                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0666);
}

common::Result<size_t> Machine::LoadMemory(const std::string& fileName, uint16_t start) {
  // Read without the lock; a larger file could not be placed without overwriting its own start.
  auto bytes = common::files::ReadBytes(fileName, 0x10000);
  if (!bytes) return std::unexpected(bytes.error());
  With([&](ComputerType& c) { c.MemWriteBytes(start, *bytes); });
  return bytes->size();
}

common::Error Machine::LoadProgram(const std::string& fileName, ProgramKind kind) {
  namespace files = common::files;
  switch (kind) {
    case ProgramKind::Snapshot: return LoadSnapshot(fileName);
    case ProgramKind::Hex: {
      auto text = files::ReadText(fileName, kHexFileLimit);
      if (!text) return text.error();
      auto chunks = ParseIntelHex(*text);
      if (!chunks) return chunks.error().wrap(common::Excerpt(fileName));
      With([&](ComputerType& c) {
        for (const HexChunk& chunk : *chunks) c.MemWriteBytes(chunk.address, chunk.bytes);
      });
      return {};
    }
    case ProgramKind::Bin: {
      auto loaded = LoadMemory(fileName, 0);
      return loaded ? common::Error() : loaded.error();
    }
    case ProgramKind::Com: break;
  }
  auto bytes = files::ReadBytes(fileName, kProgramMemoryTop - kProgramStart);
  if (!bytes) return bytes.error();
  With([&](ComputerType& c) {
    c.MemWriteBytes(kProgramStart, *bytes);
    // As the CCP leaves page zero for a command without a tail: an empty tail at 0080h and two file
    // control blocks without a name at 005Ch and 006Ch.
    c.MemWrite(0x0080, 0);
    c.MemWrite(0x0081, 0);
    for (uint16_t fcb : {uint16_t{0x005C}, uint16_t{0x006C}}) {
      c.MemWrite(fcb, 0);
      for (uint16_t i = 1; i < 12; ++i) c.MemWrite(static_cast<uint16_t>(fcb + i), ' ');
      for (uint16_t i = 12; i < 16; ++i) c.MemWrite(static_cast<uint16_t>(fcb + i), 0);
    }
    c.MemWrite(0x007C, 0);
    // The return address the program finds on its stack leads to the warm boot.
    c.MemWrite(kProgramStackPointer, 0x00);
    c.MemWrite(static_cast<uint16_t>(kProgramStackPointer + 1), 0x00);
    z80::CPU state = c.GetCPUState();
    state.PC = kProgramStart;
    state.SP = kProgramStackPointer;
    c.SetCPUState(state);
    // What was pushed before belongs to another program's stack.
    c.Cpu().ClearPushKinds();
  });
  return {};
}

}  // namespace machine
