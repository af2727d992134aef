// The remote debugger over real TCP connections: every command's replies and error texts, step mode,
// notices, two clients, vanishing clients and a session the way the DeZog front end talks.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "remote/listener.h"
#include "zrcpFixture.h"

namespace zrcptest {
namespace {

using namespace std::chrono_literals;
using remote::kPromptOff;
using remote::kPromptStep;

constexpr std::string_view kMMU = "MMU=00000000000000000000000000000000";
constexpr std::string_view kRunning =
    "Running until a breakpoint, key press or data sent, menu opening or other event\n";

// Waits (boundedly) until the machine satisfies `pred`.
template <class F>
bool Eventually(machine::Machine& m, F pred) {
  for (int i = 0; i < 10000; ++i) {
    if (m.With([&](ruzoz240::ComputerType& c) { return pred(c); })) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

TEST_F(ZrcpTest, BannerAndSimpleCommands) {
  With([&](auto&) { debugger->SetStepMode(false); });
  Client c(zrcp->Port());
  const std::string banner =
      "Welcome to Zodav-240.2 remote command protocol (ZRCP partial implementation)\n"
      "Write help for available commands\n\ncommand> \ncommand> ";
  EXPECT_EQ(c.ReadUntil("command> \ncommand> "), banner);

  LogCapture log;
  struct Case {
    const char* line;
    const char* reply;
  } cases[] = {
      {"about", "ZEsarUX remote command protocol"},
      {"get-version   ", "12.1"},
      {"get-version", "12.1"},
      {"get-current-machine", "64K RAM, no ZX\n"},
      {"get-cpu-frequency", "2500000"},
      {"help", ""},
      {"x 12", ""},
      {"GET-VERSION", ""},
      {"close-all-menus now", ""},
      {"set-breakpointaction prompt", ""},
      {"cpu-code-coverage enabled yes", ""},
      {"set-debug-settings 40", ""},
      {"extended-stack enabled", ""},
      {"disassemble 0x3", "  0003 LD HL, 0x4000"},
      {"disassemble 3", "  0003 LD HL, 0x4000"},
      {"disassemble C000H", "  0000 LD SP, 0xF000"},
      {"disassemble 70000", "  FFFF NOP"},  // too large: FFFFh
  };
  With([](auto& m) { m.MemWrite(0xFFFF, 0x00); });
  for (const auto& k : cases) EXPECT_EQ(Text(c, k.line, kPromptOff), k.reply) << k.line;
  EXPECT_TRUE(log.Has("D", "Unhandled Command: help"));
  EXPECT_TRUE(log.Has("D", "Unhandled Command: x 12"));
  EXPECT_TRUE(log.Has("D", "Set debug settings to 40"));
  EXPECT_TRUE(log.Has("D", "Command: 'get-version'"));
  EXPECT_TRUE(log.Has("E", "Invalid disassemble address: C000H"));

  EXPECT_EQ(Cmd(c, "enter-cpu-step"), kPromptStep);
  EXPECT_EQ(Cmd(c, "about"), "ZEsarUX remote command protocol" + std::string(kPromptStep));
  EXPECT_EQ(Cmd(c, "exit-cpu-step"), kPromptOff);
  EXPECT_EQ(Cmd(c, "quit"), "Sayonara baby\n" + std::string(kPromptOff));
  EXPECT_TRUE(c.ClosedByServer());
}

// A web page can send a request to a loopback port: its lines must not run as commands. The connection
// ends as soon as the request line (or a Host: or Origin: line) is in, before any line that came with it.
TEST_F(ZrcpTest, HttpRequestsAreRefusedAndTheirBodiesNeverRun) {
  const std::string body =
      "write-memory 36864 1\nwrite-memory-raw 36865 FF\nsnapshot-save " + dir.file("x.json") + "\n";
  const std::string requests[] = {
      // A browser's text/plain POST, headers, body and all in one piece.
      "POST / HTTP/1.1\r\nHost: 127.0.0.1:10000\r\nOrigin: http://evil.example\r\nContent-Type: text/plain\r\n"
      "Content-Length: 200\r\n\r\n" +
          body,
      "GET /x HTTP/1.1\r\n" + body,
      "OPTIONS http://127.0.0.1/ HTTP/1.1\r\n" + body,
      // An unknown method, then a header line that came with it: nothing of it runs.
      "PROPFIND / HTTP/1.1\r\nHost: x\r\n" + body,
  };
  With([](auto& m) { m.MemWrite(0x9000, 0), m.MemWrite(0x9001, 0); });
  for (const std::string& request : requests) {
    auto c = Connect();
    LogCapture log;
    c->Send(request);
    EXPECT_TRUE(c->ClosedByServer()) << request;
    EXPECT_EQ(c->Drain(std::chrono::milliseconds(0)), "") << "no reply, not even a farewell";
    EXPECT_TRUE(log.Has("W", "Refused an HTTP request from 127.0.0.1")) << request;
    EXPECT_FALSE(log.Contains("Command: 'write-memory"));
  }
  // A request line split from its body: the body arrives at a closed connection.
  {
    auto c = Connect();
    LogCapture log;
    c->Send("POST / HTTP/1.1\r\n");
    EXPECT_TRUE(c->ClosedByServer());
    c->Send(body);
    EXPECT_TRUE(log.Has("W", "Refused an HTTP request from 127.0.0.1"));
  }
  EXPECT_EQ(With([](auto& m) { return m.MemRead(0x9000) | m.MemRead(0x9001); }), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.json")));
  auto next = Connect();
  EXPECT_EQ(Text(*next, "get-version", kPromptOff), "12.1") << "the server goes on";
}

TEST_F(ZrcpTest, AHeaderLineMidSessionEndsTheConnection) {
  for (const char* header : {"Host: 127.0.0.1:10000\r\n", "origin: null\n"}) {
    auto c = Connect();
    EXPECT_EQ(Text(*c, "write-memory 36864 7"), "");
    LogCapture log;
    // The line before the header, sent with it, does not run either.
    c->Send(std::string("write-memory 36864 8\n") + header + "write-memory 36864 9\n");
    EXPECT_TRUE(c->ClosedByServer()) << header;
    EXPECT_EQ(c->Drain(std::chrono::milliseconds(0)), "");
    EXPECT_TRUE(log.Has("W", "Refused an HTTP request from 127.0.0.1"));
    EXPECT_EQ(With([](auto& m) { return m.MemRead(0x9000); }), 7) << header;
    // The end of the connection leaves step mode as any end does.
    ASSERT_TRUE(Eventually(*machine, [&](auto&) { return !debugger->StepMode(); }));
    With([&](auto&) { debugger->SetStepMode(true); });
  }
}

TEST_F(ZrcpTest, TStatesResetAndRegisters) {
  auto c = Connect();
  EXPECT_EQ(Text(*c, "hard-reset-cpu"), "");
  const std::string regs = Text(*c, "get-registers");
  EXPECT_TRUE(regs.starts_with("PC=0000 SP=ffff AF=ffff ")) << regs;
  EXPECT_NE(regs.find("  F=SZ5H3PNC F'="), std::string::npos) << regs;
  EXPECT_NE(regs.find(" IM0 IFF-- VPS: 0 " + std::string(kMMU)), std::string::npos) << regs;
  EXPECT_EQ(Text(*c, "get-tstates-partial"), "0");

  struct Case {
    const char* line;
    const char* expect;  // a field the reply shows; "error" for the error reply
  } cases[] = {
      {"set-register PC=256", "PC=0100 "},    {"set-register A=300", "AF=2cff "},
      {"set-register F=5", "AF=2c05 "},       {"set-register AF=4660", "AF=1234 "},
      {"set-register BC=43981", "BC=abcd "},  {"set-register DE=1", "DE=0001 "},
      {"set-register HL=65535", "HL=ffff "},  {"set-register SP=-2", "SP=fffe "},
      {"set-register IX=4096", "IX=1000 "},   {"set-register IXL=52", "IX=1034 "},
      {"set-register IXH=18", "IX=1234 "},    {"set-register IYH=171", "IY=ab00 "},
      {"set-register IYL=205", "IY=abcd "},   {"set-register AF'=258", "AF'=0102 "},
      {"set-register BC'=772", "BC'=0304 "},  {"set-register DE'=1286", "DE'=0506 "},
      {"set-register HL'=1800", "HL'=0708 "}, {"set-register I=63", "I=3f "},
      {"set-register R=1", "R=01 "},          {"set-register IM=2", "IM0 "},
      {"set-register PC = 256", "error"},     {"set-register PC", "error"},
      {"set-register A=1=2", "error"},        {"set-register IM=3", "error"},
      {"set-register a=5", "AF=1234 "},  // names are upper case: unsupported, nothing changes
  };
  for (const auto& k : cases) {
    std::string r = Text(*c, k.line);
    if (std::string_view(k.expect) == "error") {
      EXPECT_EQ(r, "error") << k.line;
    } else {
      EXPECT_NE(r.find(k.expect), std::string::npos) << k.line << " -> " << r;
    }
  }
  EXPECT_EQ(With([](auto& m) { return m.GetCPUState().IMode; }), 2);
  {
    LogCapture log;
    Text(*c, "set-register XY=5");
    EXPECT_TRUE(log.Has("E", "Unsupported set register parameter: XY=5"));
  }
}

TEST_F(ZrcpTest, CpuStepRepliesAtOnceAndTheNextCommandSeesTheStep) {
  auto c = Connect();
  Text(*c, "hard-reset-cpu");
  const std::string step = Text(*c, "cpu-step");
  EXPECT_TRUE(step.starts_with("PC=0000 SP=ffff ")) << step;
  EXPECT_NE(step.find(" TSTATES: 0\n  0000 LD SP, 0xF000"), std::string::npos) << step;
  const std::string regs = Text(*c, "get-registers");
  EXPECT_TRUE(regs.starts_with("PC=0003 SP=f000 ")) << regs;
  for (int i = 0; i < 3; ++i) Text(*c, "cpu-step");
  EXPECT_TRUE(Text(*c, "get-registers").starts_with("PC=000c ")) << "three more steps reach the LDIR";
  EXPECT_EQ(Text(*c, "get-tstates-partial"), "40");  // four loads of 10 T-states each
}

TEST_F(ZrcpTest, MemoryCommands) {
  auto c = Connect();
  EXPECT_EQ(Text(*c, "write-memory 65535 171"), "");
  EXPECT_EQ(Text(*c, "write-memory 0 0xCD"), "");
  EXPECT_EQ(Text(*c, "read-memory 65535 2"), "ABCD");
  EXPECT_EQ(Text(*c, "write-memory C000H 1"), "");
  EXPECT_EQ(Text(*c, "write-memory-raw 49153 0203fF"), "");
  EXPECT_EQ(Text(*c, "read-memory 49152 4"), "010203FF");
  EXPECT_EQ(Text(*c, "write-memory 1 256"), "error");
  EXPECT_EQ(Text(*c, "write-memory 1"), "error");
  EXPECT_EQ(Text(*c, "write-memory-raw 49152 123"), "error");
  EXPECT_EQ(Text(*c, "write-memory-raw 49152 12zz"), "error");
  EXPECT_EQ(Text(*c, "read-memory 49152 4"), "010203FF") << "a refused write changes nothing";
  // Both fields read decimal first, then as an address; a field that is no number is refused.
  EXPECT_EQ(Text(*c, "write-memory-raw 48056 A1B2C3D4"), "");  // BBB8h
  for (const char* line : {"read-memory 48056 4", "read-memory 0xBBB8 4", "read-memory BBB8H 4",
                           "read-memory bbb8h 0x4", "read-memory 0BBB8H 4H", "read-memory 113592 4"}) {
    EXPECT_EQ(Text(*c, line), "A1B2C3D4") << line;
  }
  {
    LogCapture log;
    EXPECT_EQ(Text(*c, "read-memory zz 4"), "error");
    EXPECT_TRUE(log.Has("E", "Invalid read memory parameter offset: zz"));
    EXPECT_EQ(Text(*c, "read-memory 0 x"), "error");
    EXPECT_TRUE(log.Has("E", "Invalid read memory parameter size: x"));
    EXPECT_EQ(Text(*c, "read-memory 0x 4"), "error");
  }
  EXPECT_EQ(Text(*c, "read-memory 0"), "error");
  EXPECT_EQ(Text(*c, "read-memory 0  4"), "error");
  EXPECT_EQ(Text(*c, "read-memory 0 -5"), "");
  // A line longer than the 4 KB read buffer arrives in pieces and is still one command.
  std::string hex;
  for (int i = 0; i < 5000; ++i) hex += fmt::format("{:02X}", i & 0xFF);
  EXPECT_EQ(Text(*c, "write-memory-raw 8192 " + hex), "");
  EXPECT_EQ(Text(*c, "read-memory 8192 5000"), hex);
  EXPECT_EQ(Text(*c, "read-memory 0 65536").size(), 131072u);
  // A larger LENGTH is cut to the whole address space.
  EXPECT_EQ(Text(*c, "read-memory 0 1000000000000").size(), 131072u);
}

TEST_F(ZrcpTest, ExtendedStackListsTheWordsFromSPUp) {
  auto c = Connect();
  Text(*c, "set-register SP=65532");
  Text(*c, "write-memory-raw 65532 341278560100");  // FFFC: 1234h, FFFE: 5678h, 0000: 0001h (wrapped)
  EXPECT_EQ(Text(*c, "extended-stack get 3"), "1234H default\n5678H default\n0001H default\n");
  EXPECT_EQ(Text(*c, "extended-stack get 1 65534"), "5678H default\n");
  {
    LogCapture log;
    EXPECT_EQ(Text(*c, "extended-stack get"), "");
    EXPECT_TRUE(log.Has("E", "Will be 2 or 3 params: get"));
    EXPECT_EQ(Text(*c, "extended-stack get 1 -1"), "1234H default\n");
    EXPECT_TRUE(log.Has("E", "Invalid SP param: -1"));
    EXPECT_EQ(Text(*c, "extended-stack get -1"), "");
    EXPECT_TRUE(log.Has("E", "Invalid size param: get -1"));
  }
  EXPECT_EQ(Text(*c, "extended-stack get 70000").size(), 65636u * 14);
}

TEST_F(ZrcpTest, LoadBinary) {
  auto c = Connect();
  testsupport::WriteFile(dir.file("three.bin"), std::vector<uint8_t>{0x11, 0x22, 0x33});
  EXPECT_EQ(Text(*c, "load-binary \"" + dir.file("three.bin") + "\" 256"), "");
  EXPECT_EQ(Text(*c, "read-memory 256 3"), "112233");
  LogCapture log;
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("three.bin") + " 65534 5"), "");
  EXPECT_TRUE(log.Has("W", "File size does not match the specified length. Expected 5 bytes, got 3."));
  EXPECT_EQ(Text(*c, "read-memory 65534 3"), "112233");
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("three.bin") + " 70000"), "ERROR loading file");
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("three.bin") + " -1"), "ERROR loading file");
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("three.bin")), "ERROR loading file");
  EXPECT_EQ(Text(*c, "load-binary \"\" 5"), "ERROR loading file");
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("missing.bin") + " 0"), "ERROR loading file");
  EXPECT_TRUE(log.Has("E", "Error reading file: "));
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("") + " 0"), "ERROR loading file");

  // 64 KB loads whole, wrapping; one byte more is refused and changes nothing.
  std::vector<uint8_t> big(0x10000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 1);
  testsupport::WriteFile(dir.file("64k.bin"), big);
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("64k.bin") + " 32768"), "");
  EXPECT_EQ(Text(*c, "read-memory 32768 1"), fmt::format("{:02X}", big[0]));
  EXPECT_EQ(Text(*c, "read-memory 32767 1"), fmt::format("{:02X}", big[0xFFFF]));
  EXPECT_EQ(Text(*c, "read-memory 0 1"), fmt::format("{:02X}", big[0x8000]));
  big.push_back(0);
  testsupport::WriteFile(dir.file("big.bin"), big);
  EXPECT_EQ(Text(*c, "load-binary " + dir.file("big.bin") + " 0"), "ERROR loading file");
  EXPECT_TRUE(log.Has("E", "Error reading file: " + dir.file("big.bin") + ": larger than 65536 bytes"));
  EXPECT_EQ(Text(*c, "read-memory 0 1"), fmt::format("{:02X}", big[0x8000]));
}

TEST_F(ZrcpTest, SnapshotRoundTrip) {
  auto c = Connect();
  Text(*c, "set-register PC=4660");
  Text(*c, "write-memory 40000 90");
  const std::string file = dir.file("snap one.json");  // a blank inside the name is kept
  EXPECT_EQ(Text(*c, "snapshot-save " + file + "  "), "");
  Text(*c, "set-register PC=1");
  Text(*c, "write-memory 40000 1");
  EXPECT_EQ(Text(*c, "snapshot-load " + file), "");
  EXPECT_TRUE(Text(*c, "get-registers").starts_with("PC=1234 "));
  EXPECT_EQ(Text(*c, "read-memory 40000 1"), "5A");
  EXPECT_TRUE(Text(*c, "snapshot-load " + dir.file("none.json")).starts_with("Error load snapshot: "));
  EXPECT_TRUE(Text(*c, "snapshot-save " + dir.file("no/such/dir.json")).starts_with("Error saving snapshot: "));
}

TEST_F(ZrcpTest, BreakpointCommandErrors) {
  auto c = Connect();
  struct Case {
    const char* line;
    const char* reply;
  } cases[] = {
      {"set-breakpoint 1", "Error, invalid parameters"},
      {"set-breakpoint 0 PC=0100h", "Error, invalid breakpoint number"},
      {"set-breakpoint 257 PC=0100h", "Error, invalid breakpoint number"},
      {"set-breakpoint one PC=0100h", "Error, invalid breakpoint number"},
      {"set-breakpoint 1 PC=0100h", ""},
      {"set-breakpoint 0x10 A=1", ""},
      {"enable-breakpoint 1", "Error. You must enable breakpoints first"},
      {"disable-breakpoint 1", ""},
      {"enable-breakpoints", ""},
      {"enable-breakpoint 1", ""},
      {"enable-breakpoint one", ""},
      {"enable-breakpoint 5", ""},
      {"set-breakpointpasscount 1", ""},
      {"set-breakpointpasscount 1 3", ""},
      {"set-membreakpoint", "error, illegal address: ''"},
      {"set-membreakpoint zz", "error, illegal address: 'zz'"},
      {"set-membreakpoint C000h 4", "error, illegal access type: '4'"},
      {"set-membreakpoint C000h 2 x", "error, illegal memory size: 'x'"},
      {"set-membreakpoint C000h 2 16", ""},
      {"set-membreakpoint 100", ""},
      {"clear-membreakpoints", ""},
      {"cpu-history get 0", "ERROR: index out of range"},
      {"cpu-history get", "error"},
      {"cpu-history get x", "error"},
      {"cpu-history enabled", "error"},
      {"cpu-history started", "error"},
      {"cpu-history set-max-size", "error"},
      {"cpu-history set-max-size x", "error"},
      {"cpu-history frobnicate", ""},
      {"cpu-history", ""},
      {"cpu-history clear", ""},
  };
  LogCapture log;
  for (const auto& k : cases) EXPECT_EQ(Text(*c, k.line), k.reply) << k.line;
  EXPECT_TRUE(log.Has("E", "Invalid breakpoint parameter: one"));
  EXPECT_TRUE(log.Has("E", "Set breakpoint passCount failed, expected 2 params, got 1"));
  EXPECT_TRUE(log.Has("E", "Invalid breakpoint number: 257"));
  EXPECT_EQ(With([&](auto&) { return debugger->BPExpression(16); }), "A=1");
  EXPECT_TRUE(With([&](auto&) { return debugger->BreakpointEnabled(1); }));
  // A refused condition leaves the breakpoint stored earlier under that number.
  EXPECT_TRUE(Text(*c, "set-breakpoint 1 A'=1").starts_with("Error: "));
  EXPECT_EQ(With([&](auto&) { return debugger->BPExpression(1); }), "PC=0100h");
}

TEST_F(ZrcpTest, RunStopsAtABreakpointWithANotice) {
  auto c = Connect();
  Text(*c, "hard-reset-cpu");
  Text(*c, "enable-breakpoints");
  Text(*c, "set-breakpoint 1 PC=0011h");
  Text(*c, "enable-breakpoint 1");
  c->Send("run\n");
  EXPECT_EQ(c->ReadUntil("event\n"), kRunning);
  EXPECT_EQ(c->ReadUntil("> "), "Breakpoint fired: PC=0011h\n  0011 LD (0xC000), A" + std::string(kPromptStep));
  EXPECT_TRUE(Text(*c, "get-registers").starts_with("PC=0011 "));

  // A write breakpoint fires after the instruction that writes; the notice shows where the machine stands.
  Text(*c, "disable-breakpoint 1");
  Text(*c, "set-membreakpoint C000H 2");
  c->Send("run\n");
  EXPECT_EQ(c->ReadUntil("event\n"), kRunning);
  EXPECT_EQ(c->ReadUntil("> "), "Breakpoint fired: MEM[C000] W\n  0014 NOP" + std::string(kPromptStep));
}

TEST_F(ZrcpTest, PassCountLetsTheConditionHoldBeforeStopping) {
  auto c = Connect();
  Text(*c, "set-register PC=64");
  Text(*c, "set-register B=0");
  Text(*c, "enable-breakpoints");
  Text(*c, "set-breakpoint 2 PC=0040h");
  Text(*c, "enable-breakpoint 2");
  Text(*c, "set-breakpointpasscount 2 3");
  c->Send("run\n");
  c->ReadUntil("event\n");
  EXPECT_EQ(c->ReadUntil("> "), "Breakpoint fired: PC=0040h\n  0040 INC B" + std::string(kPromptStep));
  // The first pass is not checked, three holds pass, the fourth stops: INC B ran four times.
  EXPECT_NE(Text(*c, "get-registers").find(" BC=04"), std::string::npos);
}

TEST_F(ZrcpTest, EmptyLinesPauseARunningMachineAndKeepTheConnection) {
  auto c = Connect();
  Text(*c, "set-register PC=22");  // JR 0016h: runs forever
  c->Send("run\n");
  c->ReadUntil("event\n");
  c->Send("\n");
  EXPECT_EQ(c->ReadUntil("> "), kPromptStep);
  EXPECT_FALSE(With([&](auto&) { return debugger->RunMode(); }));
  EXPECT_TRUE(With([&](auto&) { return debugger->StepMode(); }));
  EXPECT_EQ(c->Drain(100ms), "") << "a pause sends no notice";
  // Outside the Run state: the prompt alone; and the connection is still served.
  c->Send("  \t\n");
  EXPECT_EQ(c->ReadUntil("> "), kPromptStep);
  EXPECT_EQ(Text(*c, "get-version"), "12.1");
}

TEST_F(ZrcpTest, CpuHistoryRecordsTheStateBeforeEachStep) {
  auto c = Connect();
  Text(*c, "hard-reset-cpu");
  Text(*c, "write-memory-raw 61440 3412");
  EXPECT_EQ(Text(*c, "cpu-history enabled yes"), "");
  EXPECT_EQ(Text(*c, "cpu-history started yes"), "");
  EXPECT_EQ(Text(*c, "cpu-history set-max-size 10"), "");
  Text(*c, "cpu-step");
  Text(*c, "cpu-step");
  const std::string h0 = Text(*c, "cpu-history get 0");
  EXPECT_TRUE(h0.starts_with("PC=0003 SP=f000 AF=ffff ")) << h0;
  EXPECT_NE(h0.find(" R=01 IM0 IFF-- (PC)=21004011 (SP)=1234 " + std::string(kMMU)), std::string::npos) << h0;
  EXPECT_TRUE(Text(*c, "cpu-history get 1").starts_with("PC=0000 SP=ffff "));
  EXPECT_EQ(Text(*c, "cpu-history get 2"), "ERROR: index out of range");
  // Only "yes" enables.
  Text(*c, "cpu-history enabled YES");
  Text(*c, "cpu-step");
  EXPECT_TRUE(Text(*c, "cpu-history get 0").starts_with("PC=0003 "));
  Text(*c, "cpu-history clear");
  EXPECT_EQ(Text(*c, "cpu-history get 0"), "ERROR: index out of range");
}

TEST_F(ZrcpTest, StepOverRunsBlockInstructionsAndCalls) {
  auto c = Connect();
  Text(*c, "set-register PC=12");  // the LDIR
  Text(*c, "set-register BC=16");
  const std::string ldir = Text(*c, "cpu-step-over");
  EXPECT_TRUE(ldir.starts_with("PC=000e ")) << ldir;
  EXPECT_NE(ldir.find(" BC=0000 "), std::string::npos) << ldir;
  EXPECT_NE(ldir.find("\n  000E CALL 0x0030"), std::string::npos) << ldir;
  const std::string call = Text(*c, "cpu-step-over");
  EXPECT_TRUE(call.starts_with("PC=0011 ")) << call;
  EXPECT_TRUE(call.find("AF=42") != std::string::npos) << call;
  // Any other instruction is a single step.
  Text(*c, "cpu-step-over");
  EXPECT_TRUE(Text(*c, "get-registers").starts_with("PC=0014 "));

  // A breakpoint inside the called routine stops the step over; its line heads the reply.
  Text(*c, "set-register PC=14");
  Text(*c, "enable-breakpoints");
  Text(*c, "set-breakpoint 3 PC=0032h");
  Text(*c, "enable-breakpoint 3");
  const std::string hit = Text(*c, "cpu-step-over");
  EXPECT_TRUE(hit.starts_with("Breakpoint fired: PC=0032h\nPC=0032 ")) << hit;
  EXPECT_NE(hit.find("\n  0032 NOP"), std::string::npos) << hit;
  EXPECT_FALSE(With([&](auto&) { return debugger->RunMode(); }));
}

// A step that trips a breakpoint is answered once: the breakpoint's line heads the step's reply, and no
// notice follows that the client would take for the reply to its next command.
TEST_F(ZrcpTest, StepsThatTripABreakpointAnswerOnce) {
  // The register line of the machine below, as it stands before and after the LD (9000h),A at 0100h.
  auto line = [](std::string_view pc, std::string_view r, std::string_view sp = "ffff") {
    return fmt::format(
        "PC={} SP={} AF=ffff BC=0000 HL=0000 DE=0000 IX=0000 IY=0000 AF'=0000 BC'=0000 HL'=0000 DE'=0000 I=00 "
        "R={}  F=SZ5H3PNC F'=-------- MEMPTR=ff01 IM0 IFF-- VPS: 0 {}",
        pc, sp, r, kMMU);
  };
  const std::string after = line("0103", "01");
  auto c = Connect();
  {
    // The wire as a front end sends it, on a fresh machine.
    EXPECT_EQ(Cmd(*c, "enter-cpu-step"), kPromptStep);
    EXPECT_EQ(Cmd(*c, "write-memory-raw 256 3200900000"), kPromptStep);  // LD (9000h),A; NOP; NOP
    EXPECT_TRUE(Text(*c, "set-register PC=256").starts_with("PC=0100 "));
    EXPECT_EQ(Cmd(*c, "enable-breakpoints"), kPromptStep);
    EXPECT_EQ(Cmd(*c, "set-membreakpoint 9000h 2 1"), kPromptStep);
    EXPECT_EQ(Cmd(*c, "cpu-step"),
              "Breakpoint fired: MEM[9000] W\n" + after + " TSTATES: 0\n  0103 NOP" + std::string(kPromptStep));
    EXPECT_EQ(Cmd(*c, "get-registers"), after + std::string(kPromptStep));
    EXPECT_EQ(c->Drain(50ms), "");
  }
  {
    // A PC breakpoint on the next instruction: single steps do not stop at numbered breakpoints, so the
    // reply is the plain one (the machine before the step).
    Text(*c, "clear-membreakpoints");
    Text(*c, "set-register PC=256");
    Text(*c, "set-register R=0");
    Text(*c, "set-breakpoint 1 PC=0103h");
    Text(*c, "enable-breakpoint 1");
    EXPECT_EQ(Cmd(*c, "cpu-step"),
              line("0100", "00") + " TSTATES: 0\n  0100 LD (0x9000), A" + std::string(kPromptStep));
    EXPECT_EQ(Cmd(*c, "get-registers"), after + std::string(kPromptStep));
    EXPECT_EQ(c->Drain(50ms), "");
  }
  {
    // Stepping over a call whose routine writes a watched address stops inside it, in one reply.
    Text(*c, "disable-breakpoint 1");
    Text(*c, "write-memory-raw 256 CD000200");  // CALL 0200h; NOP
    Text(*c, "write-memory-raw 512 320090C9");  // LD (9000h),A; RET
    Text(*c, "set-membreakpoint 9000h 2 1");
    Text(*c, "set-register PC=256");
    // The CALL's 17 T-states count; the stopped write's do not.
    const std::string inside = line("0203", "03", "fffd");
    EXPECT_EQ(Cmd(*c, "cpu-step-over"),
              "Breakpoint fired: MEM[9000] W\n" + inside + " TSTATES: 30\n  0203 RET" + std::string(kPromptStep));
    EXPECT_EQ(Cmd(*c, "get-registers"), inside + std::string(kPromptStep));
    EXPECT_EQ(c->Drain(50ms), "");
  }
}

// A CALL / RST / PUSH / RET walk: extended-stack labels the words with what pushed them only when asked
// to, and every other word stays "default".
TEST_F(ZrcpTest, ExtendedStackLabelsPushesWhenStackTypesIsOn) {
  remote::Options typed;
  typed.stackTypes = true;
  remote::Zrcp labelled(*machine, *dis, typed);
  ASSERT_FALSE(labelled.Listen("127.0.0.1", 0));
  auto plain = Connect();
  Client on(labelled.Port());
  on.ReadUntil("> ");
  on.ReadUntil("> ");
  Text(*plain, "write-memory-raw 256 310090C5CD0002");  // LD SP,9000h; PUSH BC; CALL 0200h
  Text(*plain, "write-memory-raw 512 EF");              // RST 28h
  Text(*plain, "write-memory-raw 40 C9");               // RET
  Text(*plain, "write-memory-raw 36864 3412");          // the word above the stack: 1234h
  Text(*plain, "set-register BC=48879");
  Text(*plain, "set-register PC=256");
  for (int i = 0; i < 4; ++i) Text(*plain, "cpu-step");
  EXPECT_EQ(Text(*plain, "extended-stack get 4"), "0201H default\n0107H default\nBEEFH default\n1234H default\n");
  EXPECT_EQ(Text(on, "extended-stack get 4"), "0201H rst\n0107H call\nBEEFH push\n1234H default\n");
  EXPECT_EQ(Text(on, "extended-stack get 2 36862"), "BEEFH push\n1234H default\n");
  Text(*plain, "cpu-step");  // the RET
  EXPECT_TRUE(Text(*plain, "get-registers").starts_with("PC=0201 SP=8ffc "));
  EXPECT_EQ(Text(on, "extended-stack get 3"), "0107H call\nBEEFH push\n1234H default\n");
  EXPECT_EQ(Text(*plain, "extended-stack get 3"), "0107H default\nBEEFH default\n1234H default\n");
  // A loaded snapshot brings another stack: what was pushed before is forgotten.
  EXPECT_EQ(Text(*plain, "snapshot-save " + dir.file("s.json")), "");
  EXPECT_EQ(Text(*plain, "snapshot-load " + dir.file("s.json")), "");
  EXPECT_EQ(Text(on, "extended-stack get 2"), "0107H default\nBEEFH default\n");
}

TEST_F(ZrcpTest, CodeCoverageMarksWhereInstructionsStarted) {
  auto c = Connect();
  Text(*c, "write-memory-raw 256 310090C5CD0002");  // LD SP,9000h; PUSH BC; CALL 0200h
  Text(*c, "write-memory-raw 512 0000");            // NOP; NOP
  Text(*c, "set-register PC=256");
  Text(*c, "cpu-step");
  // Until a client enables it, every form is answered with the prompt alone.
  for (const char* line : {"cpu-code-coverage get", "cpu-code-coverage clear", "cpu-code-coverage enabled"}) {
    EXPECT_EQ(Text(*c, line), "") << line;
  }
  EXPECT_EQ(Text(*c, "cpu-code-coverage enabled yes"), "");
  Text(*c, "cpu-step");
  Text(*c, "cpu-step");
  EXPECT_EQ(Text(*c, "cpu-code-coverage get"), "0103 0104 ");
  EXPECT_EQ(Text(*c, "cpu-code-coverage clear"), "");
  EXPECT_EQ(Text(*c, "cpu-code-coverage get"), "");
  Text(*c, "cpu-step");
  Text(*c, "cpu-step");
  Text(*c, "set-register PC=256");
  Text(*c, "cpu-step");
  EXPECT_EQ(Text(*c, "cpu-code-coverage get"), "0100 0200 0201 ");
  EXPECT_EQ(Text(*c, "cpu-code-coverage enabled no"), "");
  EXPECT_EQ(Text(*c, "cpu-code-coverage get"), "");
  Text(*c, "cpu-step");
  EXPECT_EQ(Text(*c, "cpu-code-coverage enabled yes"), "");
  EXPECT_EQ(Text(*c, "cpu-code-coverage get"), "") << "off, nothing was marked; on again starts empty";
}

// Commands a client sent before it closed the connection are not carried out; a client that only closed
// its sending side (as nc -q does) still gets every reply.
TEST_F(ZrcpTest, AClosedClientsQueuedCommandsDoNotRun) {
  auto c = Connect();
  EXPECT_EQ(Text(*c, "write-memory-raw 36864 0000"), "");
  {
    // The commands wait for the machine while the client sends them and goes. The first one is under
    // way; its reply tells the server that nobody reads any more.
    std::lock_guard hold(machine->Mutex());
    c->Send("get-version\nwrite-memory 36864 1\nwrite-memory 36865 1\n");
    c->Close();
  }
  ASSERT_TRUE(Eventually(*machine, [&](auto&) { return !debugger->StepMode(); })) << "the connection ended";
  EXPECT_EQ(With([](auto& m) { return m.MemRead(0x9000) | m.MemRead(0x9001); }), 0);

  auto half = Connect();
  {
    std::lock_guard hold(machine->Mutex());
    half->Send("write-memory 36864 7\nread-memory 36864 1\n");
    half->ShutdownSend();
  }
  EXPECT_EQ(half->ReadUntil(kPromptOff), kPromptOff);  // the first client's end left step mode
  EXPECT_EQ(half->ReadUntil(kPromptOff), "07" + std::string(kPromptOff));
}

// What a connection held (its thread, its socket, its event loop) is freed as soon as it ends, not at
// the next accept.
TEST_F(ZrcpTest, EndedConnectionsLeaveNoThreadsOrDescriptorsBehind) {
  auto count = [](const char* dir) {
    return std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator{});
  };
  const auto fds = count("/proc/self/fd");
  const auto threads = count("/proc/self/task");
  {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 6; ++i) {
      clients.push_back(Connect());
      EXPECT_EQ(Text(*clients.back(), "get-version"), "12.1");
    }
    EXPECT_GT(count("/proc/self/task"), threads);
    for (int i = 0; i < 3; ++i) {
      Cmd(*clients[i], "quit");
      EXPECT_TRUE(clients[i]->ClosedByServer());
    }
  }  // the other three just close
  bool back = false;
  for (int i = 0; i < 10000 && !back; ++i) {
    back = count("/proc/self/fd") == fds && count("/proc/self/task") == threads;
    if (!back) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(back) << "descriptors " << count("/proc/self/fd") << " (were " << fds << "), threads "
                    << count("/proc/self/task") << " (were " << threads << ")";
}

TEST_F(ZrcpTest, NoticesFollowTheNewestClientAndStopAfterAnyDisconnect) {
  auto a = Connect();
  auto b = Connect();
  Text(*b, "enter-cpu-step");
  Text(*b, "enable-breakpoints");
  Text(*b, "set-breakpoint 1 PC=0040h");
  Text(*b, "enable-breakpoint 1");
  Text(*b, "set-register PC=64");
  b->Send("run\n");
  b->ReadUntil("event\n");
  EXPECT_EQ(b->ReadUntil("> "), "Breakpoint fired: PC=0040h\n  0040 INC B" + std::string(kPromptStep));
  EXPECT_EQ(a->Drain(50ms), "");

  // The older client leaves: step mode ends and notices go nowhere, although b is still connected.
  Text(*a, "quit");
  ASSERT_TRUE(a->ClosedByServer());
  ASSERT_TRUE(Eventually(*machine, [&](auto&) { return !debugger->StepMode(); }));
  Text(*b, "enter-cpu-step");
  b->Send("run\n");
  b->ReadUntil("event\n");
  ASSERT_TRUE(Eventually(*machine, [&](auto&) { return !debugger->RunMode(); }));
  EXPECT_EQ(b->Drain(100ms), "");
  EXPECT_EQ(Text(*b, "get-version"), "12.1");

  // A new client takes the notices again.
  auto d = Connect();
  d->Send("run\n");
  d->ReadUntil("event\n");
  EXPECT_EQ(d->ReadUntil("> "), "Breakpoint fired: PC=0040h\n  0040 INC B" + std::string(kPromptStep));
}

TEST_F(ZrcpTest, ClientsVanishingMidCommand) {
  {
    Client a(zrcp->Port());
    a.ReadUntil("> ");
    a.Send("read-memory 0 65536\nread-memory 0 65536\n");
  }  // gone before the replies are read
  ASSERT_TRUE(Eventually(*machine, [&](auto&) { return !debugger->StepMode(); }));
  {
    // Stepping over a call that never returns, then gone: the step over ends with the connection.
    auto b = Connect();
    Text(*b, "enter-cpu-step", kPromptStep);
    Text(*b, "write-memory-raw 96 CD1600");  // CALL 0016h (JR $)
    Text(*b, "set-register PC=96");
    b->Send("cpu-step-over\n");
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(Eventually(*machine, [&](auto&) { return !debugger->StepMode(); }));
  auto c = Connect();
  EXPECT_EQ(Text(*c, "get-version", kPromptOff), "12.1");
}

// The conversation of the DeZog front end: launch, step, run, pause, step over, step out, watchpoints,
// reverse debugging and the disconnect.
TEST_F(ZrcpTest, DeZogSession) {
  With([&](auto&) { debugger->SetStepMode(false); });
  Client c(zrcp->Port());
  c.ReadUntil("command> \ncommand> ");
  auto T = [&](std::string_view line) { return Text(c, line); };
  EXPECT_EQ(Text(c, "close-all-menus", kPromptOff), "");
  EXPECT_EQ(Text(c, "about", kPromptOff), "ZEsarUX remote command protocol");
  EXPECT_EQ(Text(c, "get-version", kPromptOff), "12.1");
  EXPECT_EQ(Text(c, "set-debug-settings 32", kPromptOff), "");
  EXPECT_EQ(Text(c, "hard-reset-cpu", kPromptOff), "");
  EXPECT_EQ(Cmd(c, "enter-cpu-step"), kPromptStep);
  // The machine ran freely until step mode: start it again from a known place.
  EXPECT_EQ(T("hard-reset-cpu"), "");
  EXPECT_EQ(T("get-current-machine"), "64K RAM, no ZX\n");
  EXPECT_EQ(T("clear-membreakpoints"), "");
  EXPECT_EQ(T("enable-breakpoints"), "");
  EXPECT_EQ(T("set-breakpointaction 1 prints"), "");
  EXPECT_EQ(T("set-breakpoint 1 PC=0030h"), "");
  EXPECT_EQ(T("enable-breakpoint 1"), "");
  EXPECT_EQ(T("extended-stack enabled yes"), "");
  EXPECT_EQ(T("cpu-history enabled yes"), "");
  EXPECT_EQ(T("cpu-history set-max-size 20"), "");
  EXPECT_EQ(T("cpu-history started yes"), "");
  EXPECT_TRUE(T("get-registers").starts_with("PC=0000 "));
  EXPECT_EQ(T("read-memory 0 3"), "3100F0");
  EXPECT_EQ(T("disassemble 0"), "  0000 LD SP, 0xF000");
  T("cpu-step");
  EXPECT_TRUE(T("get-registers").starts_with("PC=0003 SP=f000 "));
  // Run to breakpoint 1 inside the routine.
  c.Send("run\n");
  EXPECT_EQ(c.ReadUntil("event\n"), kRunning);
  EXPECT_EQ(c.ReadUntil("> "), "Breakpoint fired: PC=0030h\n  0030 LD A, 0x42" + std::string(kPromptStep));
  EXPECT_EQ(T("extended-stack get 2"), "0011H default\n3F3FH default\n");
  // Step out: the front end's condition for "returned to the caller".
  EXPECT_EQ(T("set-breakpoint 100 SP>=61440"), "");
  EXPECT_EQ(T("set-breakpoint 101 PC=PEEKW(SP-2) AND SP>=61440"), "");
  EXPECT_EQ(T("enable-breakpoint 101"), "");
  c.Send("run\n");
  c.ReadUntil("event\n");
  EXPECT_EQ(c.ReadUntil("> "),
            "Breakpoint fired: PC=PEEKW(SP-2) AND SP>=61440\n  0011 LD (0xC000), A" + std::string(kPromptStep));
  EXPECT_EQ(T("disable-breakpoint 101"), "");
  // A watchpoint on reads of 8000h..8001h.
  EXPECT_EQ(T("set-membreakpoint 8000h 1 2"), "");
  EXPECT_EQ(T("write-memory-raw 112 3A018018FE"), "");  // 0070 LD A,(8001h) / JR $
  EXPECT_EQ(T("write-memory 32769 7"), "");
  EXPECT_TRUE(T("set-register PC=112").starts_with("PC=0070 "));
  c.Send("run\n");
  c.ReadUntil("event\n");
  EXPECT_EQ(c.ReadUntil("> "), "Breakpoint fired: MEM[8001] R\n  0073 JR 0x0073" + std::string(kPromptStep));
  // Pause while running.
  c.Send("run\n");
  c.ReadUntil("event\n");
  c.Send("\n");
  EXPECT_EQ(c.ReadUntil("> "), kPromptStep);
  // Step over an LDIR and a CALL.
  EXPECT_EQ(T("disable-breakpoint 1"), "");
  T("set-register PC=12");
  T("set-register BC=4");
  EXPECT_TRUE(T("cpu-step-over").starts_with("PC=000e "));
  EXPECT_TRUE(T("cpu-step-over").starts_with("PC=0011 "));
  // Reverse debugging reads the history, newest first.
  EXPECT_TRUE(T("cpu-history get 0").starts_with("PC=0033 "));  // the RET
  for (int i = 1; i < 10; ++i) {
    std::string h = T("cpu-history get " + std::to_string(i));
    EXPECT_TRUE(h.starts_with("PC=")) << i << ": " << h;
    EXPECT_NE(h.find(" (PC)="), std::string::npos);
  }
  // The disconnect sequence.
  c.Send("\n\n");
  EXPECT_EQ(c.ReadUntil("> "), kPromptStep);
  EXPECT_EQ(T("cpu-history enabled no"), "");
  EXPECT_EQ(T("clear-membreakpoints"), "");
  EXPECT_EQ(T("disable-breakpoints"), "");
  EXPECT_EQ(Cmd(c, "exit-cpu-step"), kPromptOff);
  EXPECT_EQ(Cmd(c, "quit"), "Sayonara baby\n" + std::string(kPromptOff));
  EXPECT_TRUE(c.ClosedByServer());
  EXPECT_EQ(c.Drain(10ms), "") << "the two empty lines got one prompt";
}

}  // namespace
}  // namespace zrcptest

namespace zrcptest {
namespace {

TEST_F(ZrcpTest, SetupTcpHandlerPrintsAListenFailureAndReturns) {
  config::TarvelConfig c = conf;
  c.Debugger.Enabled = true;
  c.Debugger.Host = "127.0.0.1";
  c.Debugger.Port = zrcp->Port();  // taken
  LogCapture log;
  ::testing::internal::CaptureStdout();
  remote::SetupTcpHandler(c, *machine, *dis);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(log.Has("I", "Ready for debugger connections on 127.0.0.1:" + std::to_string(zrcp->Port())));
  EXPECT_TRUE(out.starts_with("listen tcp4 127.0.0.1:")) << out;
  EXPECT_TRUE(out.ends_with("\n")) << out;
  EXPECT_FALSE(log.Contains("not a loopback address"));
  // No server: the hook does nothing.
  With([](auto& m) { remote::BreakpointHit(m, 1, 0); });
}

// Other hosts may reach the debugger only through an address outside the loopback range; start-up says
// what that exposes.
TEST_F(ZrcpTest, SetupTcpHandlerWarnsOfAHostOtherHostsCanReach) {
  const std::pair<const char*, bool> hosts[] = {
      {"localhost", false}, {"127.0.0.1", false}, {"127.8.9.10", false},
      {"", true},           {"0.0.0.0", true},    {"192.0.2.1", true},
  };
  for (const auto& [host, reachable] : hosts) EXPECT_EQ(remote::ReachableFromOtherHosts(host), reachable) << host;

  config::TarvelConfig c = conf;
  c.Debugger.Enabled = true;
  c.Debugger.Host = "192.0.2.1";  // a documentation address: not on this machine, so listening fails
  c.Debugger.Port = 10000;
  LogCapture log;
  ::testing::internal::CaptureStdout();
  remote::SetupTcpHandler(c, *machine, *dis);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(log.Has("W",
                      "The remote debugger listens on 192.0.2.1:10000, which is not a loopback address: any "
                      "host that reaches it can read and write your files through the debugger"));
  EXPECT_TRUE(out.starts_with("listen tcp4 192.0.2.1:10000")) << out;
}

}  // namespace
}  // namespace zrcptest
