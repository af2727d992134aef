// Drives the floppy controller with port writes and reads in any order, and loads and saves image files
// of any length and content through the machine, as the product does, and loads from paths that are no
// regular file. Checks the controller's invariants along the way.
//
// One controller serves the whole run: it is put back to its power-on state, with blank disks, before
// each input, which costs far less than building one.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/files.h"
#include "debug/debuger.h"
#include "logger/logger.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "ruzoz240/computer.h"
#include "ruzoz240/fdc/fdc.h"

namespace {

using ruzoz240::fdc::Disk;
using ruzoz240::fdc::FloppyDriveController;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Input {
  const uint8_t* p;
  size_t n;
  bool empty() const { return n == 0; }
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

struct Setup {
  std::string dir;
  machine::DriveFiles files;
  debug::Debugger debugger;
  std::unique_ptr<machine::Machine> machine;
  FloppyDriveController* fdc = nullptr;
  Disk blank;
  Disk untouched;     // stays blank: what a refused load must leave as it was
  std::string image;  // the image file's bytes, allocated once
  // Paths a careless configuration can name as an image: none of them may be read.
  std::array<std::string, 4> odd;

  Setup() {
    logger::SetSink([](std::string_view) {});
    // Saves flush to disk; on a memory file system that costs nothing.
    std::string templ = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fdc-fuzz-XXXXXX" : "/tmp/fdc-fuzz-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) abort();
    dir = templ;
    files = {dir + "/b.img", dir + "/c.img"};
    const std::vector<uint8_t> rom(0x2000, 0);
    machine = std::make_unique<machine::Machine>(ruzoz240::NewComputer({rom, rom}), debugger, files);
    fdc = &machine->UnlockedComputer().Fdc();
    blank = fdc->Sectors(0);
    untouched = blank;
    odd = {dir, dir + "/fifo", "/dev/zero", dir + "/none/x.img"};
    if (mkfifo(odd[1].c_str(), 0600) != 0) abort();
  }

  // The scratch folder goes when the run ends normally.
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // The state NewFDC gives: blank disks, the registers and the latch at power-on. A disk is copied
  // back only when something wrote it.
  void powerOn() {
    for (int d = 0; d < 2; ++d) {
      if (loaded[d] || fdc->Writes(d) != writes[d]) fdc->SetSectors(d, blank);
      writes[d] = fdc->Writes(d);
      loaded[d] = false;
    }
    fdc->PowerOn();
  }
  std::array<bool, 2> loaded{};      // an image was loaded into the drive
  std::array<uint64_t, 2> writes{};  // the drives' write counts when they were last made blank

  // Whether the file holds exactly the drive's records, one after the other, and nothing more. Read
  // into the image buffer, which holds a whole disk once it has grown.
  bool fileHolds(const std::string& path, const Disk& disk) {
    auto file = common::files::InputFile::Open(path);
    if (!file) return false;
    size_t total = 0;
    for (const auto& s : disk) total += s.size();
    image.resize(total + 1);  // one byte more shows a file that is too long
    auto got = file->Read(image.data(), image.size());
    if (!got || *got != total) return false;
    size_t at = 0;
    for (const auto& s : disk) {
      if (std::memcmp(image.data() + at, s.data(), s.size()) != 0) return false;
      at += s.size();
    }
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  setup.powerOn();
  FloppyDriveController& fdc = *setup.fdc;
  Input in{data, size};
  // A file costs far more than the port accesses: one per input keeps every input cheap.
  int fileOps = 0;
  while (!in.empty()) {
    const uint8_t op = in.byte() % 14;
    const uint8_t v = in.byte();
    switch (op) {
      case 0: fdc.SetCmd(v); break;
      case 1: fdc.SetTrackNo(v); break;
      case 2: fdc.SetSectorNo(v); break;
      case 3: fdc.SetData(v); break;
      case 4: {  // a burst long enough to fill a track image
        const uint8_t step = in.byte();
        for (int i = 0; i < v * 32; ++i) fdc.SetData(static_cast<uint8_t>(i * step));
        break;
      }
      case 5: fdc.Data(); break;
      case 6:
        for (int i = 0; i < v * 40; ++i) fdc.Data();
        break;
      case 7: fdc.SetFloppy(v); break;
      case 8: {
        const uint8_t track = fdc.Track();
        fdc.SetTrackNo(track);
        check(fdc.Track() == track || track > 80);
        (void)fdc.Status();
        (void)fdc.GetFloppy();
        (void)fdc.GetSectorNo();
        break;
      }
      case 9: {  // an image file made of the next bytes, stretched to any length up to past a disk
        if (++fileOps > 1) break;
        setup.loaded[v & 1] = true;
        const size_t len = (size_t{v} << 8 | in.byte()) * 12;
        // The rest of the input, repeated: cheap to build even for a whole disk.
        std::string& img = setup.image;
        img.assign(len, '\0');
        if (in.n > 0) {
          for (size_t at = 0; at < len; at += in.n) {
            std::memcpy(img.data() + at, in.p, std::min(in.n, len - at));
          }
        }
        const std::string& path = setup.files[v & 1];
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) abort();
        std::fwrite(img.data(), 1, img.size(), f);
        std::fclose(f);
        const bool full = len >= ruzoz240::fdc::kDiskBytes;
        common::Error err = setup.machine->LoadFloppy(v & 1);
        // Only an image covering every record loads without error (records may be longer than 512).
        if (full) check(!err || len < 1440u * 1024u);
        break;
      }
      case 10: {  // save: the file must hold exactly the drive's records
        if (++fileOps > 1) break;
        const int d = v & 1;
        check(!setup.machine->SaveFloppy(d));
        check(setup.fileHolds(setup.files[d], fdc.Sectors(d)));
        break;
      }
      case 11:
        check(static_cast<bool>(setup.machine->LoadFloppy(2 + v)) &&
              static_cast<bool>(setup.machine->SaveFloppy(-1 - v)));
        break;
      case 12: {  // a whole sector write, so stores happen often
        fdc.SetCmd(0xA0);
        for (int i = 0; i < 512; ++i) fdc.SetData(static_cast<uint8_t>(i + v));
        break;
      }
      case 13: {  // a path that is no regular file: refused at once, the records untouched
        if (++fileOps > 1) break;
        check(static_cast<bool>(machine::loadFloppy(setup.untouched, setup.odd[v % setup.odd.size()])));
        check(setup.untouched == setup.blank);
        break;
      }
    }
    check(fdc.Drq() <= 1);
    check(fdc.BufferedBytes() <= 9 * 1024);
    check(fdc.LastCmd() == 0xFF || fdc.LastCmd() <= 0x0F);
  }
  return 0;
}
