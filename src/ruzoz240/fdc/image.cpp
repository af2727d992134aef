// Floppy image files: the raw disk, sector by sector in absolute sector order, no header.

#include <algorithm>
#include <vector>

#include "common/files.h"
#include "logger/logger.h"
#include "ruzoz240/fdc/fdc.h"

namespace ruzoz240::fdc {

namespace files = common::files;

// The image moves through a 64 KB buffer, a dozen system calls rather than one per sector; the log lines
// and the outcome are those of a sector-by-sector transfer.
constexpr size_t kChunk = 64 * 1024;

// A file longer than the disk's records is read only as far as they reach; a shorter one fills the
// records it covers and ends with the end-of-file error.
common::Error loadFloppy(Disk& sectors, const std::string& fileName) {
  bool opened = false;
  return loadFloppy(sectors, fileName, opened);
}

common::Error loadFloppy(Disk& sectors, const std::string& fileName, bool& opened) {
  LOG_D("Load Floppy content from file {}.", fileName);
  auto file = files::InputFile::Open(fileName);
  opened = file.has_value();
  if (!file) {
    LOG_E("{}", file.error().message());
    return file.error();
  }
  std::vector<uint8_t> chunk(kChunk);
  size_t pos = 0, end = 0;  // the unused part of the chunk
  common::Error stop;       // why the file ended: the end of the file or a read error
  for (SectorType& rec : sectors) {
    size_t count = 0;
    while (count < rec.size() && !stop) {
      if (pos == end) {
        auto got = file->Read(chunk.data(), chunk.size());
        if (!got)
          stop = got.error();
        else if (*got == 0)
          stop = common::Error("EOF");
        pos = 0;
        end = got ? *got : 0;
        continue;
      }
      const size_t n = std::min(rec.size() - count, end - pos);
      std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(pos), n,
                  rec.begin() + static_cast<std::ptrdiff_t>(count));
      pos += n;
      count += n;
    }
    if (count != kSectorSize) LOG_E("Load floppy error, sector size: {} <> {}", count, kSectorSize);
    if (count == 0 && stop) {
      LOG_E("Load floppy content failed:{}", stop.message());
      return stop;
    }
  }
  return {};
}

// The image replaces the file only once all of it is on disk, so the user's disk image is either the old
// one or the complete new one.
common::Error saveFloppy(const Disk& sectors, const std::string& fileName, const files::WriteOps& ops) {
  LOG_D("Save Floppy to file {}.", fileName);
  auto out = files::Replacement::Begin(fileName, 0666, ops);
  if (!out) {
    LOG_E("{}", out.error().message());
    return out.error();
  }
  // Write everything first, then tell each sector's part as a sector-by-sector save would have.
  std::vector<uint8_t> chunk;
  chunk.reserve(kChunk + SectorLengths.back());
  size_t written = 0;
  common::Error err;
  for (size_t i = 0; i < sectors.size() && !err; ++i) {
    chunk.insert(chunk.end(), sectors[i].begin(), sectors[i].end());
    if (chunk.size() >= kChunk || i + 1 == sectors.size()) {
      size_t done = 0;
      err = out->Write(chunk.data(), chunk.size(), &done);
      written += done;
      chunk.clear();
    }
  }
  size_t start = 0;
  for (size_t i = 0; i < sectors.size(); ++i) {
    const size_t size = sectors[i].size();
    const size_t done = written > start ? std::min(size, written - start) : 0;
    if (done != kSectorSize) LOG_E("Save floppy error, sector {} size: {} <> {}", i, done, kSectorSize);
    if (err && done < size) {
      LOG_E("Save floppy content failed:{}", err.message());
      return err;
    }
    start += size;
  }
  if (common::Error cerr = out->Commit()) {
    LOG_E("Save floppy content failed:{}", cerr.message());
    return cerr;
  }
  return {};
}

}  // namespace ruzoz240::fdc
