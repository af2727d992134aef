// Every reader of a file the user or a client names, against every kind of file a careless or hostile
// user can name: each gives a clear error (or, where the file is acceptable, its ordinary result) at
// once, and changes nothing it should not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/config.h"
#include "debug/debuger.h"
#include "machine/machine.h"
#include "remote/zrcp.h"
#include "support/logCapture.h"
#include "support/tempDir.h"
#include "z80/dis/z80disasm.h"

namespace {

namespace fs = std::filesystem;
using remote::kPromptOff;

// Each consumer's outcome for one file: "ok" or the error text, then " (changed)" when it changed the
// machine. "{p}" in an expectation stands for the file's path.
using Consumer = std::function<std::string(const std::string& path)>;

class BadFiles : public ::testing::Test {
 protected:
  BadFiles() {
    fs::create_directory(dir.path() / "dir");
    fs::create_directory_symlink(dir.path() / "dir", dir.path() / "link-to-dir");
    EXPECT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    testsupport::WriteFile(dir.file("empty"), std::string());
    testsupport::WriteFile(dir.file("one"), std::string("A"));
    testsupport::WriteFile(dir.file("large"), std::string());
    fs::resize_file(dir.file("large"), 5 << 20);  // sparse: 5 MiB of zeros that cost no disk
    ::alarm(120);                                 // a reader that blocks on the FIFO would otherwise hang the run
  }
  ~BadFiles() override { ::alarm(0); }

  // A machine with the file as drive B's image, and the remote commands over it.
  struct Rig {
    explicit Rig(const std::string& floppy) {
      const std::vector<uint8_t> rom(0x2000, 0x76);
      auto computer = ruzoz240::NewComputer(ruzoz240::RomImages{rom, rom});
      computer->Mem().Configure(0x10);
      machine = std::make_unique<machine::Machine>(std::move(computer), debugger, machine::DriveFiles{floppy, ""});
      dis = z80::dis::NewDisassembler(machine->UnlockedComputer());
      zrcp = std::make_unique<remote::Zrcp>(*machine, *dis);
      session = zrcp->NewSession();
      before = State();
    }
    ruzoz240::Snapshot State() {
      return machine->With([](ruzoz240::ComputerType& c) { return c.TakeSnapshot(); });
    }
    bool Changed() {
      const ruzoz240::Snapshot now = State();
      return !(now.cpu == before.cpu) || now.memory != before.memory;
    }
    // A command's reply without the prompt, or "!no prompt: ..." when the framing is wrong.
    std::string Command(const std::string& line) {
      std::string r = session->HandleCommand(line).text;
      if (!r.ends_with(kPromptOff)) return "!no prompt: " + r;
      return r.substr(0, r.size() - kPromptOff.size());
    }
    debug::Debugger debugger;
    std::unique_ptr<machine::Machine> machine;
    std::unique_ptr<z80::dis::Disassembler> dis;
    std::unique_ptr<remote::Zrcp> zrcp;
    std::unique_ptr<remote::ZrcpSession> session;
    ruzoz240::Snapshot before;
  };

  static std::string Result(const common::Error& err, bool changed) {
    return (err ? err.message() : std::string("ok")) + (changed ? " (changed)" : "");
  }

  testsupport::TempDir dir;
};

TEST_F(BadFiles, EveryReaderRefusesWhatItCannotUseAtOnceAndChangesNothing) {
  const Consumer configuration = [](const std::string& p) {
    auto c = config::ReadConfig(p);
    return c ? std::string("ok") : c.error().message();
  };
  const Consumer rom = [](const std::string& p) {
    auto r = machine::ReadRomImage(p);
    return r ? std::string("ok") : r.error().message();
  };
  // What start-up's auto-load and the toolbar's load both call.
  const Consumer floppy = [](const std::string& p) {
    Rig rig(p);
    const common::Error err = rig.machine->LoadFloppy(0);
    const bool changed = rig.machine->With([](ruzoz240::ComputerType& c) {
      for (const auto& s : c.Fdc().Sectors(0)) {
        for (uint8_t b : s) {
          if (b != 0xE5) return true;
        }
      }
      return false;
    });
    return Result(err, changed);
  };
  const Consumer snapshotLoad = [](const std::string& p) {
    Rig rig("");
    const std::string reply = rig.Command("snapshot-load " + p);
    return (reply.empty() ? std::string("ok") : reply) + (rig.Changed() ? " (changed)" : "");
  };
  const Consumer loadBinary = [](const std::string& p) {
    Rig rig("");
    testsupport::LogCapture log;
    std::string reply = rig.Command("load-binary " + p + " 256");
    for (const auto& m : log.Messages()) {
      if (m.starts_with("E: ")) reply += " / " + m;
    }
    return (reply.empty() ? std::string("ok") : reply) + (rig.Changed() ? " (changed)" : "");
  };
  const std::array<Consumer, 5> consumers{configuration, rom, floppy, snapshotLoad, loadBinary};

  const std::string notRegular = "{p}: not a regular file";
  // What every consumer says of a path that is no regular file.
  const std::array<std::string, 5> refused{"Can not open config file: " + notRegular, notRegular, notRegular,
                                           "Error load snapshot: " + notRegular,
                                           "ERROR loading file / E: Error reading file: " + notRegular};
  struct Row {
    std::string path;  // in the temporary folder unless absolute
    std::array<std::string, 5> expect;
  };
  const std::vector<Row> rows = {
      {"dir", refused},
      {"link-to-dir", refused},
      {"fifo", refused},
      {"/dev/zero", refused},
      {"empty",
       {"ok", "ROM image {p} holds 0 bytes, at least 8192 are needed", "{p}: empty file",
        "Error load snapshot: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
        "parsing value - unexpected end of input; expected '[', '{', or a literal",
        "ok"}},
      // A floppy image shorter than the disk changes nothing; one byte is a whole program for load-binary.
      {"one",
       {"Config file error: line 1, column 1: cannot decode \"A\" as the configuration",
        "ROM image {p} holds 1 bytes, at least 8192 are needed", "{p}: too short for a disk image (1 of 737280 bytes)",
        "Error load snapshot: [json.exception.parse_error.101] parse error at line 1, column 1: syntax error while "
        "parsing value - invalid literal; last read: 'A'",
        "ok (changed)"}},
      // Only the first 8 KB of a ROM image are read; a floppy image larger than any disk is none.
      {"large",
       {"Can not open config file: {p}: larger than 1048576 bytes", "ok", "{p}: larger than 1474560 bytes",
        "Error load snapshot: {p}: larger than 4194304 bytes",
        "ERROR loading file / E: Error reading file: {p}: larger than 65536 bytes"}},
  };
  for (const Row& row : rows) {
    const std::string path = row.path.starts_with('/') ? row.path : dir.file(row.path);
    for (size_t k = 0; k < consumers.size(); ++k) {
      std::string want = row.expect[k];
      for (size_t at; (at = want.find("{p}")) != std::string::npos;) want.replace(at, 3, path);
      testsupport::LogCapture quiet;
      EXPECT_EQ(consumers[k](path), want) << row.path << ", consumer " << k;
    }
  }
}

// Every save onto a link that points to no file, or onto a loop of links, is refused with its reason
// and leaves the link as it was; no file appears anywhere.
TEST_F(BadFiles, EverySaveRefusesDanglingLinksAndLoops) {
  fs::create_symlink(dir.path() / "nowhere.img", dir.path() / "dangling");
  fs::create_symlink(dir.path() / "loop-b", dir.path() / "loop-a");
  fs::create_symlink(dir.path() / "loop-a", dir.path() / "loop-b");
  // Each saver gives its error text, or "ok".
  using Saver = std::function<std::string(const std::string& path)>;
  const std::pair<const char*, Saver> savers[] = {
      {"floppy save as",
       [](const std::string& p) {
         Rig rig("");
         return Result(rig.machine->SaveFloppyAs(0, p), false);
       }},
      {"floppy save",
       [](const std::string& p) {
         Rig rig(p);
         return Result(rig.machine->SaveFloppy(0), false);
       }},
      {"new blank disk",
       [](const std::string& p) {
         Rig rig("");
         return Result(rig.machine->NewBlankFloppy(0, p), false);
       }},
      {"snapshot-save", [](const std::string& p) { return Rig("").Command("snapshot-save " + p); }},
  };
  const std::pair<const char*, std::string> links[] = {
      {"dangling", "{p}: the link points to no file"},
      {"loop-a", "open {p}: Too many levels of symbolic links"},
  };
  for (const auto& [name, saver] : savers) {
    for (const auto& [link, error] : links) {
      const std::string path = dir.file(link);
      const fs::path pointsTo = fs::read_symlink(path);
      testsupport::LogCapture quiet;
      std::string want = std::string(name) == std::string("snapshot-save") ? "Error saving snapshot: " + error : error;
      for (size_t at; (at = want.find("{p}")) != std::string::npos;) want.replace(at, 3, path);
      EXPECT_EQ(saver(path), want) << name << " onto " << link;
      EXPECT_TRUE(fs::is_symlink(path)) << name << " onto " << link;
      EXPECT_EQ(fs::read_symlink(path), pointsTo);
    }
  }
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere.img"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("dir", "link-to-dir", "fifo", "empty", "one", "large", "dangling",
                                                     "loop-a", "loop-b"));
}

// A refused file, on loading or on saving, leaves the connection as it was: the next command is served.
TEST_F(BadFiles, TheConnectionGoesOnAfterARefusedFile) {
  Rig rig("");
  testsupport::LogCapture quiet;
  EXPECT_EQ(rig.Command("snapshot-load " + dir.file("fifo")),
            "Error load snapshot: " + dir.file("fifo") + ": not a regular file");
  EXPECT_EQ(rig.Command("snapshot-save " + dir.file("fifo")),
            "Error saving snapshot: " + dir.file("fifo") + ": not a regular file");
  EXPECT_EQ(rig.Command("snapshot-save /dev/zero"), "Error saving snapshot: /dev/zero: not a regular file");
  EXPECT_EQ(rig.Command("about"), "ZEsarUX remote command protocol");
  const std::string good = dir.file("good.json");
  EXPECT_EQ(rig.Command("snapshot-save " + good), "");
  EXPECT_EQ(rig.Command("snapshot-load " + good), "");
  EXPECT_FALSE(rig.Changed());
}

}  // namespace
