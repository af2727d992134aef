// Arbitrary command lines through the remote debugger's dispatcher, with a whole machine behind it.
// Each input is split at line feeds; every line goes to HandleCommand.
//
// One machine serves the whole run and is powered off and on before each input (no sockets, no files
// to build it), so an input costs what its commands cost. The file commands may name only a fixed set
// of real paths: a snapshot, a small binary, a directory, a FIFO without a writer, /dev/zero and a path
// in a missing directory.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "config/config.h"
#include "debug/debuger.h"
#include "logger/logger.h"
#include "machine/machine.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"
#include "ruzoz240/computer.h"
#include "z80/dis/z80disasm.h"

namespace {

struct Setup {
  std::string dir;
  ruzoz240::RomImages roms{std::vector<uint8_t>(0x2000, 0x00), std::vector<uint8_t>(0x2000, 0x00)};
  debug::Debugger debugger;
  std::unique_ptr<machine::Machine> machine;
  std::unique_ptr<z80::dis::Disassembler> dis;
  std::unique_ptr<remote::Zrcp> zrcp;
  ruzoz240::fdc::Disk blank;
  std::array<uint64_t, 2> writes{};  // the drives' write counts when they were last made blank
  std::array<std::string, 6> paths;
  std::string snapshotText, binary;
  bool filesTouched = true;

  Setup() {
    logger::SetSink([](std::string_view) {});
    // Saves flush to disk; on a memory file system that costs nothing.
    std::string templ = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zrcp-fuzz-XXXXXX" : "/tmp/zrcp-fuzz-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) abort();
    dir = templ;
    paths = {dir + "/snap.json", dir + "/code.bin", dir, dir + "/fifo", "/dev/zero", dir + "/none/x"};
    if (mkfifo(paths[3].c_str(), 0600) != 0) abort();

    machine = std::make_unique<machine::Machine>(ruzoz240::NewComputer(roms), debugger,
                                                 machine::DriveFiles{dir + "/b.img", dir + "/c.img"});
    dis = z80::dis::NewDisassembler(machine->UnlockedComputer());
    remote::Options options;
    options.stepOverChunk = 1000;
    zrcp = std::make_unique<remote::Zrcp>(*machine, *dis, options);
    blank = machine->UnlockedComputer().Fdc().Sectors(0);

    // The snapshot holds a small program at 0000h, so loading it and stepping runs something.
    ruzoz240::Snapshot snap = machine->UnlockedComputer().TakeSnapshot();
    const uint8_t program[] = {0x21, 0x00, 0x40, 0x36, 0x5A, 0x23, 0x10, 0xFC, 0xD3, 0xC1, 0x18, 0xF6};
    std::copy(std::begin(program), std::end(program), snap.memory.begin());
    snapshotText = ruzoz240::EncodeSnapshot(snap).value();
    binary.assign(std::begin(program), std::end(program));
  }

  // The scratch folder goes when the run ends normally.
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Power off and on, a fresh debugger in place (the machine refers to it), blank disks, and the two
  // regular files as they were if a save replaced them.
  void reset() {
    machine->With([&](ruzoz240::ComputerType& c) {
      c.PowerOn({});
      // Only the software's sector writes change a disk here; compare only after some.
      for (int d = 0; d < 2; ++d) {
        if (c.Fdc().Writes(d) != writes[d] && !(c.Fdc().Sectors(d) == blank)) c.Fdc().SetSectors(d, blank);
        writes[d] = c.Fdc().Writes(d);
      }
      std::destroy_at(&debugger);
      std::construct_at(&debugger);
      debugger.Attach(c);
    });
    if (filesTouched) {
      if (common::files::ReplaceFile(paths[0], snapshotText, 0644) ||
          common::files::ReplaceFile(paths[1], binary, 0644)) {
        abort();
      }
      filesTouched = false;
    }
  }

  // A file command's name is replaced by one of the fixed paths, chosen by the name's first character;
  // the rest of the parameters stays.
  std::string tame(std::string_view line) {
    const remote::CommandLine cl = remote::SplitCommand(remote::Trim(line));
    const bool save = cl.word == "snapshot-save";
    if (!save && cl.word != "snapshot-load" && cl.word != "load-binary") return std::string(line);
    std::string_view params = cl.params;
    const size_t blank = params.find(' ');
    const std::string_view name = params.substr(0, blank);
    const std::string_view rest = blank == std::string_view::npos ? "" : params.substr(blank);
    const std::string& path = paths[(name.empty() ? 0 : static_cast<uint8_t>(name[0])) % paths.size()];
    if (save) filesTouched = true;
    // snapshot-save and snapshot-load take the whole parameter text as the name.
    return std::string(cl.word) + " " + path + (cl.word == "load-binary" ? std::string(rest) : "");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  setup.reset();
  auto session = setup.zrcp->NewSession();

  std::string_view input(reinterpret_cast<const char*>(data), size);
  int polls = 0;
  auto interrupted = [&polls] { return ++polls > 3; };  // a step over never runs unbounded here
  while (!input.empty()) {
    const size_t lf = input.find('\n');
    const std::string line = setup.tame(input.substr(0, lf));
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    polls = 0;
    auto reply = session->HandleCommand(line, interrupted);
    // Breakpoint notices are made the way the emulator makes them.
    setup.machine->With([&](ruzoz240::ComputerType&) {
      (void)remote::breakpointMessage(setup.debugger, static_cast<uint16_t>(size), static_cast<uint8_t>(size & 3));
    });
    if (!reply.keep) break;
  }
  session->End();
  return 0;
}
