#include "ruzoz240/fdc/fdc.h"

#include <algorithm>

#include "logger/logger.h"

namespace ruzoz240::fdc {
namespace {

constexpr uint16_t kCrcPoly = 0x1021;

// Entry i is the CRC remainder of byte i placed in the top 8 bits and shifted out bit by bit. For
// i = 1, seven shifts take 0100h to 8000h and the eighth drops the top bit and leaves 1021h.
constexpr std::array<uint16_t, 256> makeCrcTable() {
  std::array<uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i << 8);
    for (int b = 0; b < 8; ++b) c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ kCrcPoly : c << 1);
    t[i] = c;
  }
  return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = makeCrcTable();

// Advances the CRC by one byte: the outgoing high byte is combined with the input to pick the
// table entry. From FFFFh, input A1h selects entry 5Eh.
constexpr uint16_t crcStep(uint16_t crc, uint8_t b) {
  return static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
}

// The controller presets its CRC to FFFFh and runs it over the three A1h sync bytes and the FEh ID mark
// before the ID field, so that is where the ID bytes' CRC starts.
constexpr uint16_t idFieldPreset() {
  uint16_t crc = 0xFFFF;
  for (uint8_t b : {uint8_t{0xA1}, uint8_t{0xA1}, uint8_t{0xA1}, uint8_t{0xFE}}) crc = crcStep(crc, b);
  return crc;
}
constexpr uint16_t kIdFieldPreset = idFieldPreset();

// Largest transfer: nine sectors of the largest size Write track can format. A Write sector off the disk
// keeps the buffer, so a sector's worth may be appended behind a partly read one.
constexpr size_t kBufferCapacity = std::max(kTrackImageSize, size_t{9} * SectorLengths[3]) + kSectorSize;

}  // namespace

uint16_t crc16(uint16_t crc, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) crc = crcStep(crc, bytes[i]);
  return crc;
}

FloppyDriveController::FloppyDriveController() {
  for (auto& disk : sectors) {
    for (auto& s : disk) s.assign(kSectorSize, 0xE5);
  }
  trackBuffer.reserve(kBufferCapacity);
}

std::unique_ptr<FloppyDriveController> NewFDC() {
  return std::make_unique<FloppyDriveController>();
}

void FloppyDriveController::PowerOn() {
  sideNo = ddEn = init = drive = mot1 = mot0 = intRq = motSt = 0;
  sectorNo = trackNo = drq = data = status = 0;
  lastCmd = 0xFF;
  // Clearing keeps the reserved capacity. The write counts are not reset either, so a modified
  // disk still counts as modified after a power cycle.
  trackBuffer.clear();
  bufPos = 0;
}

uint16_t FloppyDriveController::sectorNumber(uint8_t side, uint8_t track, uint8_t sector) {
  // Side 1, track 2, sector 3 gives 720 + 18 + 3 - 1 = 740. Sector 0 on side 0, track 0 gives -1,
  // which wraps to 65535 and so fails the callers' range check.
  return static_cast<uint16_t>(side * 720 + track * kSectorsPerTrack + sector - 1);
}

uint16_t FloppyDriveController::GetSectorNo() const {
  return sectorNumber(sideNo, trackNo, sectorNo);
}

void FloppyDriveController::SetFloppy(uint8_t value) {
  sideNo = (value >> 5) & 1;
  ddEn = (value >> 4) & 1;
  init = (value >> 3) & 1;
  // The drive bit is inverted: a set bit 2 selects drive 0. Writing 27h selects side 1 and drive 0
  // with mot1 and mot0 set; GetFloppy then returns 4Eh while intRq and motSt are 0.
  drive = (value & 0x04) ? 0 : 1;
  mot1 = (value >> 1) & 1;
  mot0 = value & 1;
}

uint8_t FloppyDriveController::GetFloppy() const {
  return static_cast<uint8_t>((intRq & 1) | (mot0 << 1) | (mot1 << 2) | (drive == 0 ? 0x08 : 0) | (sideNo << 6) |
                              ((motSt & 1) << 7));
}

void FloppyDriveController::SetTrackNo(uint8_t value) {
  // A rejected value leaves the old track in place and only adds the not-found bit, which stays in
  // status until a command or transfer rewrites it.
  if (value > kTracks) {
    status |= kStatusNotFound;
    LOG_E("Track {} not found!", value);
    return;
  }
  trackNo = value;
}

void FloppyDriveController::SetSectorNo(uint8_t value) {
  if (value > kSectorsPerTrack) {
    status |= kStatusNotFound;
    LOG_E("Record not found {}!", value);
    return;
  }
  sectorNo = value;
}

// Puts count sectors from first on (those that exist) into the transfer buffer.
void FloppyDriveController::fillBuffer(uint16_t first, uint16_t count) {
  trackBuffer.clear();
  bufPos = 0;
  const Disk& disk = sectors[drive];
  // The sum is widened to 32 bits so that it cannot wrap before it is capped. Starting at 1439
  // with a count of 9, end is 1440 and one sector is copied.
  const uint32_t end = std::min<uint32_t>(uint32_t{first} + count, kSectorsPerDisk);
  for (uint32_t n = first; n < end; ++n) {
    const SectorType& s = disk[n];
    trackBuffer.insert(trackBuffer.end(), s.begin(), s.end());
  }
}

void FloppyDriveController::SetCmd(uint8_t value) {
  const uint8_t cmd = value >> 4;
  const uint8_t low = value & 0x0F;
  // Set before the command is decoded, so even an unknown command ends the transfer in progress:
  // later data accesses no longer match a transfer command.
  lastCmd = cmd;
  switch (cmd) {
    case 0x0:
      LOG_T("CMD Restore (seek trackNo 0)");
      trackNo = 0;
      status = kStatusHeadLoaded | kStatusTrack0;
      break;
    case 0x1:
      LOG_T("CMD Seek {:x}", low);
      status = kStatusHeadLoaded;
      // The target comes from the data register, so the software writes that first. It is not
      // checked against kTracks here; the sector commands check the resulting sector number
      // instead.
      trackNo = data;
      break;
    case 0x2:
      LOG_T("CMD Step {:x}", low);
      status = kStatusHeadLoaded;
      trackNo = data;
      break;
    case 0x5:
      LOG_T("CMD StepIn (Next track) {:x}", low);
      status = kStatusHeadLoaded;
      if (trackNo < kTracks) ++trackNo;
      break;
    case 0x7:
      LOG_T("CMD StepOut (Previous track) {:x}", low);
      status = kStatusHeadLoaded;
      if (trackNo > 0) --trackNo;
      break;
    case 0x8: {
      const uint16_t n = GetSectorNo();
      LOG_T("CMD Read single sectorNo: {}", n);
      if (n >= kSectorsPerDisk) {
        drq = 0;
        status = kStatusNotFound;
        break;
      }
      fillBuffer(n, 1);
      drq = 1;
      status = 0;
      break;
    }
    case 0x9: {
      // The run is nine sectors from the current position, not up to the end of the track:
      // starting at sector 5 of track 0 it covers 4 to 12, the last four of them on track 1.
      const uint16_t n = GetSectorNo();
      if (n >= kSectorsPerDisk) {
        // Not one sector of the run exists.
        trackBuffer.clear();
        bufPos = 0;
        drq = 0;
        status = kStatusNotFound;
        break;
      }
      // A run reaching past the last sector delivers the sectors that exist.
      fillBuffer(n, kSectorsPerTrack);
      drq = 1;
      status = 0;
      break;
    }
    case 0xA: {
      const uint16_t n = GetSectorNo();
      LOG_T("CMD Write Sector {}", n);
      if (n >= kSectorsPerDisk) {
        // The transfer buffer keeps what it holds.
        drq = 0;
        status = kStatusNotFound;
        break;
      }
      trackBuffer.clear();
      bufPos = 0;
      drq = 1;
      status = 0;
      break;
    }
    case 0xC: {
      LOG_T("CMD ReadAddress {}", value);
      // The ID is built from the registers, not from anything stored on the disk. Size code 02h
      // stands for 512 bytes, as in SectorLengths.
      const uint8_t id[4] = {trackNo, sideNo, sectorNo, 0x02};
      const uint16_t crc = crc16(kIdFieldPreset, id, sizeof id);
      trackBuffer.assign(id, id + 4);
      trackBuffer.push_back(static_cast<uint8_t>(crc & 0xFF));
      trackBuffer.push_back(static_cast<uint8_t>(crc >> 8));
      bufPos = 0;
      drq = 1;
      status = 0;
      break;
    }
    case 0xF:
      LOG_T("CMD Write Track {:x}", trackNo);
      trackBuffer.clear();
      bufPos = 0;
      drq = 1;
      status = 0;
      break;
    default: LOG_E("Unknown CMD: {:x} VAL: {:x}", cmd, low); break;
  }
}

uint8_t FloppyDriveController::Data() {
  if (lastCmd != 0x8 && lastCmd != 0x9 && lastCmd != 0xC) {
    // A read outside a transfer also overwrites the data register, the one Seek takes its track
    // from.
    data = 0xFF;
    return data;
  }
  if (bufPos < trackBuffer.size()) {
    drq = 1;
    data = trackBuffer[bufPos++];
  }
  // This also catches a buffer that was empty from the start, as after a rejected multi-sector
  // read: the previous data value is returned and the transfer ends at once.
  if (bufPos >= trackBuffer.size()) {
    // The last byte read ends the transfer.
    trackBuffer.clear();
    bufPos = 0;
    drq = 0;
    status = 0;
    lastCmd = 0xFF;
  }
  return data;
}

void FloppyDriveController::SetData(uint8_t value) {
  if (lastCmd == 0xF) {
    // The buffer is full after 6548 bytes, but parsing waits for the next write. That extra byte
    // triggers writeTrack and reaches only the data register.
    if (BufferedBytes() < kTrackImageSize) {
      trackBuffer.push_back(value);
      drq = 1;
      status = 0;
    } else {
      // The track image stays in the transfer buffer.
      writeTrack();
      drq = 0;
      status = 0;
      lastCmd = 0xFF;
    }
  } else if (lastCmd == 0xA) {
    if (BufferedBytes() < kSectorSize) {
      trackBuffer.push_back(value);
      drq = BufferedBytes() == kSectorSize ? 0 : 1;
    }
    // Tested after the append, so the 512th byte itself stores the sector, unlike Write track,
    // which needs one more write.
    if (BufferedBytes() == kSectorSize) {
      drq = 0;
      // The registers may have been changed during the transfer: they are read now.
      const uint16_t n = GetSectorNo();
      if (n < kSectorsPerDisk) {
        // An accepted command leaves bufPos at 0. After a rejected one, unread bytes of an earlier
        // read may remain, and the record then starts with those.
        sectors[drive][n].assign(trackBuffer.begin() + static_cast<std::ptrdiff_t>(bufPos), trackBuffer.end());
        ++writes[drive];
      } else {
        LOG_E("Write Sector {} out of range, skipped", n);
      }
      // The 512 bytes stay in the transfer buffer.
      lastCmd = 0xFF;
    }
  }
  data = value;
}

void FloppyDriveController::writeTrack() {
  const uint8_t* img = trackBuffer.data() + bufPos;
  const size_t size = BufferedBytes();
  for (size_t k = 0; k < kSectorsPerTrack; ++k) {
    // Each sector takes 626 bytes after a 146-byte lead-in. For k = 0 the ID bytes are at 162 to
    // 165 and the data starts at 205. For k = 8 the data starts at 5213, so even 1024 bytes end at
    // 6237, inside a full image.
    const size_t base = 146 + 626 * k;
    if (base + 20 > size) break;
    const uint8_t track = img[base + 16];
    const uint8_t side = img[base + 17];
    const uint8_t sector = img[base + 18];
    const size_t len = SectorLengths[img[base + 19] & 3];
    const size_t start = base + 59;
    if (start + len > size) break;  // cannot happen with a full image; guards the arithmetic
    // The position comes from the ID bytes in the image, not from the registers; only the drive
    // comes from the latch. If two IDs name the same sector, the later one wins.
    const uint16_t n = sectorNumber(side, track, sector);
    LOG_D("Write Drive: {}; side:{}; T: {} S: {} Len: {}  Data: [{:X}..{:X}]; Abs sector: {}", drive, side, track,
          sector, len, img[start], img[start + len - 1], n);
    if (n >= kSectorsPerDisk) {
      LOG_E("Write Track sector {} out of range, skipped", n);
      continue;
    }
    sectors[drive][n].assign(img + start, img + start + len);
    ++writes[drive];
  }
}

}  // namespace ruzoz240::fdc
