#pragma once
// The machine's floppy disk controller (a WD1793-family chip) with the board's drive-control latch and two
// double-sided 720 KB drives held in memory as sector records. Programmed I/O only: data moves one byte
// per access of the data register through a transfer buffer. Every command completes at once; the
// controller is never busy and never fails.
// Knows no other chip and no files. Called by the computer (ruzoz240/), the machine and the tests.
//
// Ports (decoded by the computer): 20h command/status, 21h track, 22h sector, 23h data, 24h data request,
// 25h drive-control latch. Drive 0 is the machine's drive B, drive 1 its drive C.
//
// Disks come and go as sector records and image bytes; which file a drive's image lives in is the
// machine's business (machine/), and so is reading and writing it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "common/error.h"

namespace ruzoz240::fdc {

inline constexpr int kDrives = 2;
inline constexpr int kTracks = 80;
inline constexpr int kSides = 2;
inline constexpr int kSectorsPerTrack = 9;
inline constexpr size_t kSectorSize = 512;
inline constexpr uint16_t kSectorsPerDisk = kSides * kTracks * kSectorsPerTrack;  // 1440
inline constexpr size_t kDiskBytes = kSectorsPerDisk * kSectorSize;               // 737,280
// Bytes a Write track command collects before it parses the track image.
inline constexpr size_t kTrackImageSize = 6548;

// The sector sizes selected by bits 1-0 of the size byte of a sector ID.
inline constexpr std::array<uint16_t, 4> SectorLengths{128, 256, 512, 1024};

// One sector's bytes: 512 unless Write track formatted it with another size.
using SectorType = std::vector<uint8_t>;
// One disk, indexed by absolute sector number.
using Disk = std::array<SectorType, kSectorsPerDisk>;

// Status bits the model sets.
inline constexpr uint8_t kStatusTrack0 = 0x04;
inline constexpr uint8_t kStatusNotFound = 0x10;
inline constexpr uint8_t kStatusHeadLoaded = 0x20;

class FloppyDriveController {
 public:
  FloppyDriveController();
  FloppyDriveController(const FloppyDriveController&) = delete;
  FloppyDriveController& operator=(const FloppyDriveController&) = delete;

  // Port 20h.
  void SetCmd(uint8_t value);
  uint8_t Status() const { return status; }
  // Port 21h: 0..80 accepted.
  void SetTrackNo(uint8_t value);
  uint8_t Track() const { return trackNo; }
  // Port 22h: 0..9 accepted.
  void SetSectorNo(uint8_t value);
  uint8_t Sector() const { return sectorNo; }
  // Port 23h, with the transfer side effects.
  void SetData(uint8_t value);
  uint8_t Data();
  // Port 24h.
  uint8_t Drq() const { return drq; }
  // Port 25h: the latch is written and read back in different layouts.
  void SetFloppy(uint8_t value);
  uint8_t GetFloppy() const;

  // Power off and on: the registers, the latch and any transfer as at construction; the drives keep
  // their disks.
  void PowerOn();

  // The absolute sector number the side, track and sector registers name (1440 and above: off the disk).
  uint16_t GetSectorNo() const;

  // Drive contents, so that a caller can copy a disk under the machine lock and write its file outside
  // it. Drive numbers outside 0..1 are the caller's fault; they select drive 1.
  // A load replaces every sector, so the drive then holds what its file holds.
  const Disk& Sectors(int drive) const { return sectors[driveIndex(drive)]; }
  void SetSectors(int drive, const Disk& disk) {
    sectors[driveIndex(drive)] = disk;
    MarkSaved(drive, Writes(drive));
  }

  // How many sector writes the software has made to a drive. A save records the count its copy was
  // taken at; the drive is modified while its count has moved on since its last load or save.
  uint64_t Writes(int drive) const { return writes[driveIndex(drive)]; }
  void MarkSaved(int drive, uint64_t writeCount) { savedWrites[driveIndex(drive)] = writeCount; }
  bool Modified(int drive) const { return writes[driveIndex(drive)] != savedWrites[driveIndex(drive)]; }

  // Inspection.
  uint8_t SideNo() const { return sideNo; }
  uint8_t DriveNo() const { return drive; }
  uint8_t LastCmd() const { return lastCmd; }
  size_t BufferedBytes() const { return trackBuffer.size() - bufPos; }

 private:
  static size_t driveIndex(int d) { return d == 0 ? 0 : 1; }
  static uint16_t sectorNumber(uint8_t side, uint8_t track, uint8_t sector);
  void fillBuffer(uint16_t first, uint16_t count);
  void writeTrack();

  uint8_t sideNo = 0;
  uint8_t ddEn = 0;
  uint8_t init = 0;
  uint8_t drive = 0;
  uint8_t mot1 = 0;
  uint8_t mot0 = 0;
  uint8_t intRq = 0;
  uint8_t motSt = 0;
  uint8_t sectorNo = 0;
  uint8_t trackNo = 0;
  uint8_t drq = 0;
  std::array<Disk, kDrives> sectors;
  uint8_t data = 0;
  uint8_t status = 0;
  uint8_t lastCmd = 0xFF;  // command nibble of the transfer in progress, FFh for none
  // Bytes waiting to be read (from bufPos on) or received from the software. Its capacity is reserved
  // once, so transfers never allocate.
  std::vector<uint8_t> trackBuffer;
  size_t bufPos = 0;
  std::array<uint64_t, kDrives> writes{};
  std::array<uint64_t, kDrives> savedWrites{};
};

std::unique_ptr<FloppyDriveController> NewFDC();

// Image bytes: the raw disk, sector by sector in absolute sector order, no header.
//
// How many image bytes the disk's records take (a record keeps the length Write track gave it).
size_t ImageSize(const Disk& sectors);
// Fills the records in order from the image, each with the length it has. Bytes past the last record
// are not looked at. An image that runs out fills the records it covers, logs each short one and ends
// with `end`, the reason the bytes stop there (the file's end unless a read error cut it short).
common::Error LoadImage(Disk& sectors, std::span<const uint8_t> image, const common::Error& end = common::Error("EOF"));

// CRC-16/CCITT (polynomial 1021h) continuing from crc over bytes, table-driven.
uint16_t crc16(uint16_t crc, const uint8_t* bytes, size_t n);

}  // namespace ruzoz240::fdc
