#pragma once
// A whole machine behind a real server on 127.0.0.1 (ephemeral port), with a thread playing the emulator
// loop, for the scripted-client tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "config/config.h"
#include "debug/debuger.h"
#include "logger/logger.h"
#include "machine/machine.h"
#include "remote/zrcp.h"
#include "ruzoz240/computer.h"
#include "support/emulatorDriver.h"
#include "support/logCapture.h"
#include "support/tempDir.h"
#include "testClient.h"
#include "z80/dis/z80disasm.h"

namespace zrcptest {

using testsupport::TempDir;

// Collects log lines while alive.
using testsupport::LogCapture;

// The program every test starts from, in all-RAM memory at 0000h.
//   0000 LD SP,0F000h / LD HL,4000h / LD DE,5000h / LD BC,0010h / LDIR / CALL 0030h / LD (0C000h),A /
//   NOP / NOP / JR 0016h;  0030 LD A,42h / NOP / RET;  0040 INC B / JR 0040h
inline const std::vector<uint8_t>& Program() {
  static const std::vector<uint8_t> kProgram = [] {
    std::vector<uint8_t> m(0x50, 0x00);
    const uint8_t main[] = {0x31, 0x00, 0xF0, 0x21, 0x00, 0x40, 0x11, 0x00, 0x50, 0x01, 0x10, 0x00,
                            0xED, 0xB0, 0xCD, 0x30, 0x00, 0x32, 0x00, 0xC0, 0x00, 0x00, 0x18, 0xFE};
    std::copy(std::begin(main), std::end(main), m.begin());
    const uint8_t sub[] = {0x3E, 0x42, 0x00, 0xC9};
    std::copy(std::begin(sub), std::end(sub), m.begin() + 0x30);
    const uint8_t loop[] = {0x04, 0x18, 0xFD};
    std::copy(std::begin(loop), std::end(loop), m.begin() + 0x40);
    return m;
  }();
  return kProgram;
}

class ZrcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> rom(0x2000, 0x76);
    conf.MonitorFile = dir.file("mon.bin");
    conf.CPMFile = dir.file("cpm.bin");
    testsupport::WriteFile(conf.MonitorFile, rom);
    testsupport::WriteFile(conf.CPMFile, rom);
    conf.FDC.FloppyB = dir.file("b.img");
    conf.FDC.FloppyC = dir.file("c.img");
    debugger = debug::NewDebugger();
    auto computer = ruzoz240::NewComputer(ruzoz240::RomImages{rom, rom});
    computer->Mem().Configure(0x10);  // all RAM
    for (size_t i = 0; i < Program().size(); ++i) computer->MemWrite(static_cast<uint16_t>(i), Program()[i]);
    // Hold the program at its start until a test takes control.
    debugger->SetStepMode(true);
    machine = std::make_unique<machine::Machine>(std::move(computer), *debugger,
                                                 machine::DriveFiles{conf.FDC.FloppyB, conf.FDC.FloppyC});
    dis = z80::dis::NewDisassembler(machine->UnlockedComputer());
    zrcp = std::make_unique<remote::Zrcp>(*machine, *dis);
    ASSERT_FALSE(zrcp->Listen("127.0.0.1", 0));
    driver = std::make_unique<testsupport::EmulatorDriver>(
        *machine, [this](ruzoz240::ComputerType& c, uint16_t v, uint8_t k) { zrcp->BreakpointHit(c, v, k); });
  }
  void TearDown() override {
    driver.reset();  // the emulator thread calls into the server: stop it first
    zrcp.reset();
  }

  // A connected client that has read the banner.
  std::unique_ptr<Client> Connect() {
    auto c = std::make_unique<Client>(zrcp->Port());
    EXPECT_TRUE(c->Ok());
    std::string banner = c->ReadUntil("> ");
    banner += c->ReadUntil("> ");
    EXPECT_NE(banner.find("Welcome to Zodav-240.2"), std::string::npos) << banner;
    return c;
  }

  // One command and its reply up to the prompt, whichever prompt it is.
  static std::string Cmd(Client& c, std::string_view line) {
    c.Send(std::string(line) + "\n");
    return c.ReadUntil("> ");
  }
  // The reply without the prompt; fails the test when the prompt is not the expected one.
  static std::string Text(Client& c, std::string_view line, std::string_view prompt = remote::kPromptStep) {
    std::string r = Cmd(c, line);
    if (r.size() < prompt.size() || r.substr(r.size() - prompt.size()) != prompt) {
      ADD_FAILURE() << "reply to '" << line << "' does not end in the expected prompt: " << r;
      return r;
    }
    return r.substr(0, r.size() - prompt.size());
  }

  template <class F>
  decltype(auto) With(F&& f) {
    return machine->With(std::forward<F>(f));
  }

  TempDir dir;
  config::TarvelConfig conf;
  std::unique_ptr<debug::Debugger> debugger;
  std::unique_ptr<machine::Machine> machine;
  std::unique_ptr<z80::dis::Disassembler> dis;
  std::unique_ptr<remote::Zrcp> zrcp;
  std::unique_ptr<testsupport::EmulatorDriver> driver;
};

}  // namespace zrcptest
