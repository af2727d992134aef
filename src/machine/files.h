#pragma once
// The machine's files: ROM images, floppy images and snapshots, read and written through the file module
// (common/files.h), their bytes handed to the computer and taken from it. Start-up reads the ROM images;
// Machine uses the rest outside the machine lock.

#include <string>
#include <vector>

#include "common/error.h"
#include "common/files.h"
#include "ruzoz240/fdc/fdc.h"
#include "ruzoz240/memory.h"
#include "ruzoz240/snapshot.h"

namespace machine {

// The first 8,192 bytes of a ROM image file; the rest of the file is never read. A file that is not a
// regular file, cannot be read or holds fewer bytes gives an error whose text names it.
common::Result<std::vector<uint8_t>> ReadRomImage(const std::string& file);
// Both images, the monitor first: when both are bad, the monitor's error is the one given back.
common::Result<ruzoz240::RomImages> ReadRomImages(const std::string& monitorFile, const std::string& cpmFile);

// One drive's sectors from and to an image file. A load reads each record with the length it has, as far
// as the records reach, and refuses anything but a regular file and files larger than any disk of the
// controller; an image that ends early fills the records it covers and says so ("<path>: empty file",
// "<path>: too short for a disk image (n of m bytes)"). A save writes a temporary file beside the
// target and renames it over the target only once every byte is on disk, so a failed save leaves the old
// image as it was.
common::Error loadFloppy(ruzoz240::fdc::Disk& sectors, const std::string& fileName);
common::Error saveFloppy(const ruzoz240::fdc::Disk& sectors, const std::string& fileName,
                         const common::files::WriteOps& ops = common::files::DefaultWriteOps());

// A snapshot file through the file module (at most ruzoz240::kSnapshotFileLimit bytes), then ParseSnapshot.
common::Result<ruzoz240::Snapshot> ReadSnapshot(const std::string& fileName);
// Encodes and replaces the file whole (new files rw-r--r-- less the umask), so a failed save leaves an
// old snapshot of the same name as it was.
common::Error WriteSnapshot(const std::string& fileName, const ruzoz240::Snapshot& snapshot,
                            const common::files::WriteOps& ops = common::files::DefaultWriteOps());

}  // namespace machine
