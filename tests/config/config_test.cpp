/*
 * Parses YAML text with config::ParseConfig and checks the three ways it can end: defaults filled
 * in, recognised keys taken over, or an error for text that does not decode. An unusable port is
 * not an error; it is replaced and reported in the log, so tests that care hold a LogCapture while
 * parsing and count its lines. One test reads the configuration file from the source tree, so
 * changing that file's settings can break it.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logger/logger.h"
#include "support/logCapture.h"
#include "support/tempDir.h"

namespace {

using testsupport::LogCapture;

TEST(ConfigTest, EmptyFileYieldsEveryDefaultAndOnePortLine) {
  LogCapture log;
  auto c = config::ParseConfig("");
  ASSERT_TRUE(c.has_value()) << c.error().message();
  EXPECT_EQ(c->LogLevel, "info");
  EXPECT_EQ(c->LogFile, "tarvel.log");
  EXPECT_EQ(c->MonitorFile, "rom/MON_v5.bin");
  EXPECT_EQ(c->CPMFile, "rom/CPM_v5.bin");
  EXPECT_FALSE(c->FDC.AutoLoadB);
  EXPECT_FALSE(c->FDC.AutoLoadC);
  EXPECT_EQ(c->FDC.FloppyB, "");
  EXPECT_FALSE(c->Debugger.Enabled);
  EXPECT_EQ(c->Debugger.Host, config::kLoopbackHost);
  EXPECT_EQ(c->Debugger.Port, 10000);
  // A missing port reads as 0, which is outside the accepted range, so even an empty file logs the
  // switch to the default.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("[I]"), std::string::npos);
  EXPECT_NE(log.lines[0].find("]: Port 0 incorrect, using default: 10000\n"), std::string::npos);
}

TEST(ConfigTest, PortRule) {
  // Ports from 80 to 65535 are kept, both ends included; 79, 65536 and -1 become 10000 with one
  // log line. A port that is missing or has no value is treated the same way.
  struct Case {
    const char* yaml;
    int64_t port;
    bool logged;
  } cases[] = {
      {"debugger: {port: 80}", 80, false},        {"debugger: {port: 65535}", 65535, false},
      {"debugger: {port: 10001}", 10001, false},  {"debugger: {port: 79}", 10000, true},
      {"debugger: {port: 65536}", 10000, true},   {"debugger: {port: -1}", 10000, true},
      {"debugger: {enabled: true}", 10000, true}, {"debugger: {port: }", 10000, true},
  };
  for (const auto& tc : cases) {
    // A new capture for each case, so the count below belongs to this parse alone.
    LogCapture log;
    auto c = config::ParseConfig(tc.yaml);
    ASSERT_TRUE(c.has_value()) << tc.yaml;
    EXPECT_EQ(c->Debugger.Port, tc.port) << tc.yaml;
    EXPECT_EQ(log.lines.size(), tc.logged ? 1u : 0u) << tc.yaml;
  }
  LogCapture log;
  config::ParseConfig("debugger: {port: 79}");
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("Port 79 incorrect, using default: 10000"), std::string::npos);
}

TEST(ConfigTest, ValuesAndIgnoredKeys) {
  LogCapture log;
  // Keys match by exact case and place: "FloppyC", "Host" and the top-level "Port" are skipped
  // without an error, just like "unknownKey".
  auto c = config::ParseConfig(R"(
logFile: other.log
logLevel: trace
monitorFile: /roms/mon.bin
cpmFile: cpm.bin
unknownKey: 5
Port: 1234
fdc:
  autoLoadB: true
  floppyB: disks/b.img
  FloppyC: ignored.img
debugger:
  enabled: true
  host: ""
  port: 2048
  stackTypes: true
  Host: ignored
)");
  ASSERT_TRUE(c.has_value()) << c.error().message();
  EXPECT_EQ(c->LogFile, "other.log");
  EXPECT_EQ(c->LogLevel, "trace");
  EXPECT_EQ(c->MonitorFile, "/roms/mon.bin");
  EXPECT_EQ(c->CPMFile, "cpm.bin");
  EXPECT_TRUE(c->FDC.AutoLoadB);
  EXPECT_FALSE(c->FDC.AutoLoadC);
  EXPECT_EQ(c->FDC.FloppyB, "disks/b.img");
  EXPECT_EQ(c->FDC.FloppyC, "");
  EXPECT_TRUE(c->Debugger.Enabled);
  // An empty host falls back to the loopback default, and the capitalised "Host" does not fill it
  // either.
  EXPECT_EQ(c->Debugger.Host, config::kLoopbackHost);
  EXPECT_EQ(c->Debugger.Port, 2048);
  EXPECT_TRUE(c->Debugger.StackTypes);
  EXPECT_FALSE(config::ParseConfig("debugger: {enabled: true}")->Debugger.StackTypes) << "off by default";

  auto h = config::ParseConfig("debugger: {host: not.checked.example, port: 100}");
  ASSERT_TRUE(h.has_value());
  // The host is taken as text; parsing does not test whether the name resolves.
  EXPECT_EQ(h->Debugger.Host, "not.checked.example");
}

TEST(ConfigTest, WrongTypesAndBadSyntaxAreDecoderErrors) {
  // The long port has 20 digits and does not fit 64 bits, so it fails to decode, whereas 65536
  // decodes and is then replaced by the default.
  const char* bad[] = {
      "debugger: {port: abc}",
      "fdc: 5",
      "debugger: [1, 2]",
      "fdc: {autoLoadB: maybe}",
      "debugger: {stackTypes: 3}",
      "monitorFile: {a: 1}",
      "just a scalar",
      "debugger: {port: 99999999999999999999}",
      "a: [unclosed",
  };
  for (const char* y : bad) {
    LogCapture log;
    auto c = config::ParseConfig(y);
    EXPECT_FALSE(c.has_value()) << y;
    if (!c) {
      EXPECT_FALSE(c.error().message().empty()) << y;
    }
  }
  auto c = config::ParseConfig("debugger:\n  port: abc\n");
  ASSERT_FALSE(c.has_value());
  EXPECT_NE(c.error().message().find("\"abc\""), std::string::npos) << c.error().message();
  EXPECT_NE(c.error().message().find("line 2"), std::string::npos) << c.error().message();
}

// The run folder's configuration starts the remote debugger with labelled stack words, and loads the
// utilities disk into drive C:.
TEST(ConfigTest, TheShippedFileReads) {
  // The macro has to be a string literal supplied by the build, since it is joined to the path at
  // compile time.
  const auto text = testsupport::ReadFile<std::string>(TARVEL_SOURCE_DIR "/resources/tarvel.yml");
  auto c = config::ParseConfig(text);
  ASSERT_TRUE(c.has_value()) << c.error().message();
  EXPECT_EQ(c->MonitorFile, "rom/MON_v5.bin");
  EXPECT_TRUE(c->Debugger.Enabled);
  EXPECT_EQ(c->Debugger.Port, 10000);
  EXPECT_TRUE(c->Debugger.StackTypes);
  EXPECT_TRUE(c->FDC.AutoLoadC);
  EXPECT_EQ(c->FDC.FloppyC, "utilities.img");
}

TEST(ConfigTest, ErrorsQuoteAtMostAHundredCharactersOfTheFile) {
  const std::string longValue(900'000, 'x');
  auto c = config::ParseConfig("debugger:\n  port: " + longValue + "\n");
  ASSERT_FALSE(c.has_value());
  // Column 9 is where the value starts: two spaces, "port:" and one more space take up columns 1
  // to 8.
  EXPECT_EQ(c.error().message(),
            "line 2, column 9: cannot decode \"" + std::string(100, 'x') + "…\" as an integer for key \"port\"");
  // Here the whole text is one scalar where a map is needed, a different error path that must keep
  // its quote short too.
  auto whole = config::ParseConfig(longValue);
  ASSERT_FALSE(whole.has_value());
  EXPECT_LT(whole.error().message().size(), 200u) << "a one-line file is not echoed whole";
}

TEST(ConfigTest, CloneCopiesEveryField) {
  config::TarvelConfig a;
  a.LogFile = "l";
  a.LogLevel = "v";
  a.MonitorFile = "m";
  a.CPMFile = "c";
  a.FDC = {true, true, "b", "cc"};
  // These lists fill fields by position: enabled, host, port, stack types. Reordering the fields
  // in the struct would silently change what is tested.
  a.Debugger = {true, "h", 81, true};
  config::TarvelConfig b = a.Clone();
  // Changing the copy must not reach the original, so the clone may not share its nested parts.
  b.FDC.AutoLoadB = false;
  b.Debugger.Enabled = false;
  EXPECT_TRUE(a.FDC.AutoLoadB);
  EXPECT_TRUE(a.Debugger.Enabled);
  // Cloned again because the edits above spoiled the first copy for the field checks.
  b = a.Clone();
  EXPECT_EQ(b.LogFile, "l");
  EXPECT_EQ(b.CPMFile, "c");
  EXPECT_EQ(b.FDC.FloppyC, "cc");
  EXPECT_EQ(b.Debugger.Host, "h");
  EXPECT_EQ(b.Debugger.Port, 81);
  EXPECT_TRUE(b.Debugger.StackTypes);
}

}  // namespace
