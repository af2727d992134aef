// Floppy images as bytes: the raw disk, sector by sector in absolute sector order, no header.

#include <algorithm>

#include "logger/logger.h"
#include "ruzoz240/fdc/fdc.h"

namespace ruzoz240::fdc {

size_t ImageSize(const Disk& sectors) {
  size_t n = 0;
  for (const SectorType& rec : sectors) n += rec.size();
  return n;
}

// The log lines and the outcome are those of a sector-by-sector transfer.
common::Error LoadImage(Disk& sectors, std::span<const uint8_t> image, const common::Error& end) {
  size_t pos = 0;
  for (SectorType& rec : sectors) {
    const size_t count = std::min(rec.size(), image.size() - pos);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(pos), count, rec.begin());
    pos += count;
    if (count != kSectorSize) LOG_E("Load floppy error, sector size: {} <> {}", count, kSectorSize);
    if (count == 0) {
      LOG_E("Load floppy content failed:{}", end.message());
      return end;
    }
  }
  return {};
}

}  // namespace ruzoz240::fdc
