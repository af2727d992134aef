// Floppy image files: the raw disk, sector by sector in absolute sector order, no header.

#include "common/files.h"
#include "logger/logger.h"
#include "ruzoz240/fdc/fdc.h"

namespace ruzoz240::fdc {

namespace files = common::files;

// A file longer than the disk's records is read only as far as they reach; a shorter one fills the
// records it covers and ends with the end-of-file error.
common::Error loadFloppy(Disk& sectors, const std::string& fileName) {
  LOG_D("Load Floppy content from file {}.", fileName);
  auto file = files::InputFile::Open(fileName);
  if (!file) {
    LOG_E("{}", file.error().message());
    return file.error();
  }
  for (SectorType& rec : sectors) {
    auto got = file->Read(rec.data(), rec.size());
    const size_t count = got ? *got : 0;
    if (count != kSectorSize) LOG_E("Load floppy error, sector size: {} <> {}", count, kSectorSize);
    common::Error err;
    if (!got) {
      err = got.error();
    } else if (count == 0) {
      err = common::Error("EOF");
    }
    if (err) {
      LOG_E("Load floppy content failed:{}", err.message());
      return err;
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
  for (size_t i = 0; i < sectors.size(); ++i) {
    const SectorType& rec = sectors[i];
    size_t written = 0;
    common::Error err = out->Write(rec.data(), rec.size(), &written);
    if (written != kSectorSize) LOG_E("Save floppy error, sector {} size: {} <> {}", i, written, kSectorSize);
    if (err) {
      LOG_E("Save floppy content failed:{}", err.message());
      return err;
    }
  }
  if (common::Error err = out->Commit()) {
    LOG_E("Save floppy content failed:{}", err.message());
    return err;
  }
  return {};
}

}  // namespace ruzoz240::fdc
