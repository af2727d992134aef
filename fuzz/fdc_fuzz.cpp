// Drives the floppy controller with port writes and reads in any order, and loads and saves image files
// of any length and content. Checks the controller's invariants along the way.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "logger/logger.h"
#include "ruzoz240/fdc/fdc.h"

namespace {

using ruzoz240::fdc::Disk;
using ruzoz240::fdc::FloppyDriveController;

std::string gDir;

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  logger::SetSink([](std::string_view) {});
  // Saves flush to disk; on a memory file system that costs nothing.
  std::string templ = access("/dev/shm", W_OK) == 0 ? "/dev/shm/fdc-fuzz-XXXXXX" : "/tmp/fdc-fuzz-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) abort();
  gDir = templ;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  config::TarvelConfig conf;
  conf.FDC.FloppyB = gDir + "/b.img";
  conf.FDC.FloppyC = gDir + "/c.img";
  auto fdc = ruzoz240::fdc::NewFDC(conf);
  Input in{data, size};
  bool saved = false;
  while (!in.empty()) {
    const uint8_t op = in.byte() % 13;
    const uint8_t v = in.byte();
    switch (op) {
      case 0: fdc->SetCmd(v); break;
      case 1: fdc->SetTrackNo(v); break;
      case 2: fdc->SetSectorNo(v); break;
      case 3: fdc->SetData(v); break;
      case 4: {  // a burst long enough to fill a track image
        const uint8_t step = in.byte();
        for (int i = 0; i < v * 32; ++i) fdc->SetData(static_cast<uint8_t>(i * step));
        break;
      }
      case 5: fdc->Data(); break;
      case 6:
        for (int i = 0; i < v * 40; ++i) fdc->Data();
        break;
      case 7: fdc->SetFloppy(v); break;
      case 8: {
        const uint8_t track = fdc->Track();
        fdc->SetTrackNo(track);
        check(fdc->Track() == track || track > 80);
        (void)fdc->Status();
        (void)fdc->GetFloppy();
        (void)fdc->GetSectorNo();
        break;
      }
      case 9: {  // an image file made of the next bytes, stretched to any length up to past a disk
        const size_t len = (size_t{v} << 8 | in.byte()) * 12;
        // The rest of the input, repeated: cheap to build even for a whole disk.
        std::string img(len, '\0');
        if (in.n > 0) {
          for (size_t at = 0; at < len; at += in.n) {
            std::memcpy(img.data() + at, in.p, std::min(in.n, len - at));
          }
        }
        const std::string& path = fdc->FloppyFile(v & 1);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) abort();
        std::fwrite(img.data(), 1, img.size(), f);
        std::fclose(f);
        const bool full = len >= ruzoz240::fdc::kDiskBytes;
        common::Error err = fdc->LoadFloppy(v & 1);
        // Only an image covering every record loads without error (records may be longer than 512).
        if (full) check(!err || len < 1440u * 1024u);
        break;
      }
      case 10: {  // save and read back: the file must hold exactly the drive's records
        if (saved) break;
        saved = true;
        const int d = v & 1;
        check(!fdc->SaveFloppy(d));
        Disk back = fdc->Sectors(d);
        for (auto& s : back) std::fill(s.begin(), s.end(), 0);
        check(!ruzoz240::fdc::loadFloppy(back, fdc->FloppyFile(d)));
        check(back == fdc->Sectors(d));
        break;
      }
      case 11: check(static_cast<bool>(fdc->LoadFloppy(2 + v)) && static_cast<bool>(fdc->SaveFloppy(-1 - v))); break;
      case 12: {  // a whole sector write, so stores happen often
        fdc->SetCmd(0xA0);
        for (int i = 0; i < 512; ++i) fdc->SetData(static_cast<uint8_t>(i + v));
        break;
      }
    }
    check(fdc->Drq() <= 1);
    check(fdc->BufferedBytes() <= 9 * 1024);
    check(fdc->LastCmd() == 0xFF || fdc->LastCmd() <= 0x0F);
  }
  return 0;
}
