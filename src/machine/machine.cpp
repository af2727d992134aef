#include "machine/machine.h"

#include <fmt/format.h>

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

}  // namespace machine
