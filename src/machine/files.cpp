#include "machine/files.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "common/text.h"
#include "logger/logger.h"

namespace machine {

namespace files = common::files;
namespace fdc = ruzoz240::fdc;

// ---- ROM images ----

common::Result<std::vector<uint8_t>> ReadRomImage(const std::string& file) {
  auto bytes = files::ReadBytes(file, ruzoz240::kRomImageSize, files::Beyond::Ignore);
  if (!bytes) return bytes;
  if (bytes->size() < ruzoz240::kRomImageSize) {
    return common::fail(fmt::format("ROM image {} holds {} bytes, at least {} are needed", common::Excerpt(file),
                                    bytes->size(), ruzoz240::kRomImageSize));
  }
  return bytes;
}

common::Result<ruzoz240::RomImages> ReadRomImages(const std::string& monitorFile, const std::string& cpmFile) {
  auto monitor = ReadRomImage(monitorFile);
  if (!monitor) return std::unexpected(monitor.error());
  auto cpm = ReadRomImage(cpmFile);
  if (!cpm) return std::unexpected(cpm.error());
  return ruzoz240::RomImages{std::move(*monitor), std::move(*cpm)};
}

// ---- floppy images ----

// The image moves through a 64 KB buffer, a dozen system calls rather than one per sector; the log lines
// and the outcome are those of a sector-by-sector transfer.
constexpr size_t kChunk = 64 * 1024;
// Every record formatted with the longest sector the controller knows.
constexpr size_t kMaxImageBytes = fdc::kSectorsPerDisk * fdc::SectorLengths.back();  // 1,474,560

// A file longer than the disk's records is read only as far as they reach; a shorter one fills the
// records it covers and ends with an error that says so (or the read error that cut it short). A file
// larger than any disk this controller can format is no image of it, and is not read.
common::Error loadFloppy(fdc::Disk& sectors, const std::string& fileName) {
  LOG_D("Load Floppy content from file {}.", fileName);
  auto file = files::InputFile::Open(fileName);
  if (file && file->SizeHint() > kMaxImageBytes)
    file = std::unexpected(
        common::Error(fmt::format("{}: larger than {} bytes", common::Excerpt(fileName), kMaxImageBytes)));
  if (!file) {
    LOG_E("{}", file.error().message());
    return file.error();
  }
  const size_t want = fdc::ImageSize(sectors);
  std::vector<uint8_t> image;
  image.reserve(std::min<uint64_t>(file->SizeHint(), want));
  common::Error stop;  // a read error that ended the bytes
  while (image.size() < want) {
    const size_t have = image.size();
    image.resize(have + std::min(kChunk, want - have));
    auto got = file->Read(image.data() + have, image.size() - have);
    image.resize(have + (got ? *got : 0));
    if (!got) stop = got.error();
    if (!got || *got == 0) break;
  }
  // The end of the file before the end of the disk, in words.
  if (!stop && image.empty()) stop = common::Error(fmt::format("{}: empty file", common::Excerpt(fileName)));
  if (!stop && image.size() < want)
    stop = common::Error(
        fmt::format("{}: too short for a disk image ({} of {} bytes)", common::Excerpt(fileName), image.size(), want));
  return fdc::LoadImage(sectors, image, stop);
}

// The image replaces the file only once all of it is on disk, so the user's disk image is either the old
// one or the complete new one.
common::Error saveFloppy(const fdc::Disk& sectors, const std::string& fileName, const files::WriteOps& ops) {
  LOG_D("Save Floppy to file {}.", fileName);
  auto out = files::Replacement::Begin(fileName, 0666, ops);
  if (!out) {
    LOG_E("{}", out.error().message());
    return out.error();
  }
  // Write everything first, then tell each sector's part as a sector-by-sector save would have.
  std::vector<uint8_t> chunk;
  chunk.reserve(kChunk + fdc::SectorLengths.back());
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
    if (done != fdc::kSectorSize) LOG_E("Save floppy error, sector {} size: {} <> {}", i, done, fdc::kSectorSize);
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

// ---- snapshots ----

common::Result<ruzoz240::Snapshot> ReadSnapshot(const std::string& fileName) {
  auto text = files::ReadText(fileName, ruzoz240::kSnapshotFileLimit);
  if (!text) return std::unexpected(text.error());
  return ruzoz240::ParseSnapshot(*text);
}

common::Error WriteSnapshot(const std::string& fileName, const ruzoz240::Snapshot& snapshot,
                            const files::WriteOps& ops) {
  auto text = ruzoz240::EncodeSnapshot(snapshot);
  if (!text) return text.error();
  return files::ReplaceFile(fileName, *text, 0644, ops);
}

}  // namespace machine
