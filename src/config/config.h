#pragma once
// The configuration record, read once at start-up from "tarvel.yml" in the working directory and
// read-only afterwards. Keys are matched exactly, in the letter case shown; unknown keys are ignored.
// Serves start-up, the window and the remote server; the machine and the chips never see it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"

namespace config {

inline constexpr const char* kConfigFile = "tarvel.yml";
// A configuration is a few hundred bytes; anything past this is not one.
inline constexpr size_t kConfigFileLimit = 1 << 20;
inline constexpr int64_t kDefaultPort = 10000;
// The name under which the local machine reaches itself.
inline constexpr const char* kLoopbackHost = "localhost";

struct FDCConfig {
  bool AutoLoadB = false;  // "autoLoadB"
  bool AutoLoadC = false;  // "autoLoadC"
  std::string FloppyB;     // "floppyB"
  std::string FloppyC;     // "floppyC"
};

struct DebuggerConfig {
  bool Enabled = false;  // "enabled"
  std::string Host;      // "host"
  int64_t Port = 0;      // "port"
  // Label each extended-stack word with what pushed it (call, rst, push, interrupts) instead of "default".
  bool StackTypes = false;  // "stackTypes"
};

struct TarvelConfig {
  std::string LogFile;      // "logFile"
  std::string LogLevel;     // "logLevel"
  std::string MonitorFile;  // "monitorFile"
  std::string CPMFile;      // "cpmFile"
  FDCConfig FDC;            // "fdc"
  DebuggerConfig Debugger;  // "debugger"

  // A field-by-field copy, for the settings dialog to edit without touching the running system.
  TarvelConfig Clone() const;
};

// Fills the empty texts with their defaults and replaces an out-of-range port (logging the change).
void setDefaultConf(TarvelConfig& conf);
// setDefaultConf, then the loopback host name for an empty host.
void checkConfig(TarvelConfig& conf);

// Decodes a YAML text into a fresh record and completes it with checkConfig. A syntax error or a value of
// the wrong type is given back with the decoder's text.
common::Result<TarvelConfig> ParseConfig(std::string_view yamlText);

// Reads and decodes a configuration file of at most kConfigFileLimit bytes. The error text is the whole
// level P line: "Can not open config file: ..." when the file cannot be read (missing, not a regular
// file, too large), "Config file error: ..." when it does not decode.
common::Result<TarvelConfig> ReadConfig(const std::string& path);

// Reads "tarvel.yml" from the working directory and makes it the current configuration. A missing,
// unreadable or malformed file ends the process right after its level P line.
void LoadConfig();

// The current configuration (all defaults until LoadConfig has run).
const TarvelConfig& Current();

}  // namespace config
