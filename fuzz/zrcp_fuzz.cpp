// Arbitrary command lines through the remote debugger's dispatcher, with a whole machine behind it.
// Each input is split at line feeds; every line goes to HandleCommand.
//
// One machine serves the whole run and is powered off and on before each input (no sockets, no files
// to build it), so an input costs what its commands cost. The file commands may name only a fixed set
// of real paths, quoted or not as the input has them: a snapshot, a raw binary, a CP/M program, an Intel
// HEX file, a program whose name has a blank, a text file, a directory, a FIFO without a writer,
// /dev/zero and a path in a missing directory. The corpus in fuzz/corpus/zrcp starts the run.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "config/config.h"
#include "debug/debuger.h"
#include "logger/logger.h"
#include "machine/machine.h"
#include "remote/numbers.h"
#include "remote/server.h"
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
  // The regular files first: a save may replace any of them, and reset writes those again.
  static constexpr size_t kRegular = 6;
  std::array<std::string, 10> paths;
  std::array<std::string, kRegular> contents;
  std::array<bool, kRegular> touched;

  Setup() {
    logger::SetSink([](std::string_view) {});
    // Saves flush to disk; on a memory file system that costs nothing.
    std::string templ = access("/dev/shm", W_OK) == 0 ? "/dev/shm/zrcp-fuzz-XXXXXX" : "/tmp/zrcp-fuzz-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) abort();
    dir = templ;
    paths = {dir + "/snap.json",
             dir + "/code.bin",
             dir + "/prog.com",
             dir + "/prog.hex",
             dir + "/a b.COM",
             dir + "/notes.txt",
             dir,
             dir + "/fifo.com",
             "/dev/zero",
             dir + "/none/x.bin"};
    if (mkfifo(paths[7].c_str(), 0600) != 0) abort();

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
    const std::string binary(std::begin(program), std::end(program));
    // The program at 0100h in two records, and the end.
    const std::string hex = ":06010000210040365A23E5\r\n:0601060010FCD3C118F645\r\n:00000001FF\r\n";
    contents = {ruzoz240::EncodeSnapshot(snap).value(), binary, binary, hex, binary, "not a program\n"};
    touched.fill(true);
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
    for (size_t i = 0; i < kRegular; ++i) {
      if (touched[i] && common::files::ReplaceFile(paths[i], contents[i], 0644)) abort();
      touched[i] = false;
    }
  }

  // The fixed path that stands for a name: chosen by the name's first character after any quote. A save
  // marks it for reset.
  const std::string& pathFor(std::string_view name, bool save) {
    if (name.starts_with('"')) name.remove_prefix(1);
    const size_t k = (name.empty() ? 0 : static_cast<uint8_t>(name[0])) % paths.size();
    if (save && k < kRegular) touched[k] = true;
    return paths[k];
  }

  // A file command's name is replaced by one of the fixed paths, in quotes when the name was quoted;
  // the other parameters stay.
  std::string tame(std::string_view line) {
    const remote::CommandLine cl = remote::SplitCommand(remote::Trim(line));
    const std::string word(cl.word);
    const std::string_view params = cl.params;
    const bool save = word == "snapshot-save" || word == "save-binary";
    // A name in quotes keeps them, and what follows the closing quote stays.
    auto named = [&](std::string_view name) {
      if (auto quoted = remote::QuotedLeadingPath(name)) {
        const std::string rest = quoted->rest.empty() && name.ends_with('"') ? "" : " " + std::string(quoted->rest);
        return "\"" + pathFor(quoted->path, save) + "\"" + rest;
      }
      return pathFor(name, save);
    };
    if (word == "snapshot-save" || word == "snapshot-load" || word == "smartload") {
      // The whole parameter text is the name.
      return word + " " + named(params);
    }
    if (word == "load-binary") {
      if (remote::QuotedLeadingPath(params)) return word + " " + named(params);
      const size_t blank = params.find(' ');
      const std::string_view rest = blank == std::string_view::npos ? "" : params.substr(blank);
      return word + " " + pathFor(params.substr(0, blank), false) + std::string(rest);
    }
    if (word == "save-binary") {
      // ADDRESS and LENGTH stay; the rest is the name.
      const size_t first = params.find(' ');
      const size_t second = first == std::string_view::npos ? first : params.find(' ', first + 1);
      if (second == std::string_view::npos) return std::string(line);
      return word + " " + std::string(params.substr(0, second + 1)) + named(params.substr(second + 1));
    }
    return std::string(line);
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
  bool first = true;
  while (!input.empty()) {
    const size_t lf = input.find('\n');
    const std::string_view raw = input.substr(0, lf);
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
    // The server ends a connection that speaks HTTP before its lines run.
    if (remote::IsHttpLine(raw, std::exchange(first, false))) break;
    const std::string line = setup.tame(raw);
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
