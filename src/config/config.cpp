/*
 * Builds the configuration from YAML text and holds the current record for the process. LoadConfig
 * calls ReadConfig, which reads the file and hands its text to ParseConfig; that decodes into a
 * fresh record and lets checkConfig complete it. The current record is replaced only once all of
 * this has succeeded, so a failed load leaves it unchanged. Current returns a reference to that
 * one record, so LoadConfig must not run while another thread is reading it.
 */
#include "config/config.h"

#include <yaml-cpp/yaml.h>

#include <cctype>

#include "common/files.h"
#include "logger/logger.h"

namespace config {
namespace {

// The defaults, filled in without the port message: nothing may log before the banner.
TarvelConfig gCurrent = [] {
  // These values repeat those in setDefaultConf and checkConfig; a default changed in one place
  // must be changed in the other.
  TarvelConfig c;
  c.LogFile = "tarvel.log";
  c.LogLevel = "info";
  c.MonitorFile = "rom/MON_v5.bin";
  c.CPMFile = "rom/CPM_v5.bin";
  c.Debugger.Host = kLoopbackHost;
  c.Debugger.Port = kDefaultPort;
  return c;
}();

std::string Where(const YAML::Node& node) {
  const YAML::Mark m = node.Mark();
  if (m.is_null()) return "";
  return "line " + std::to_string(m.line + 1) + ", column " + std::to_string(m.column + 1) + ": ";
}

std::string Shown(const YAML::Node& node) {
  if (node.IsScalar()) return "\"" + common::Excerpt(node.Scalar()) + "\"";
  if (node.IsMap()) return "a mapping";
  if (node.IsSequence()) return "a sequence";
  return "a value";
}

// The reading error as it has always been shown: the system's text starts in lower case
// ("open tarvel.yml: no such file or directory").
std::string ReadingError(std::string text) {
  // The last ": " is taken because the path may contain one itself: in "open a: b.yml: No such
  // file" it is the N that is lowered.
  const auto colon = text.rfind(": ");
  if (text.starts_with("open ") && colon != std::string::npos && colon + 2 < text.size()) {
    auto& c = text[colon + 2];
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

common::Error Mismatch(const YAML::Node& node, const std::string& key, const char* want) {
  return common::Error(Where(node) + "cannot decode " + Shown(node) + " as " + want + " for key \"" + key + "\"");
}

// A member that is absent or null leaves the field as it is, as an absent key does.
YAML::Node Member(const YAML::Node& map, const char* key) {
  // Keys are compared as text, and the first of several equal keys wins. Keys that are not scalars
  // are passed over.
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (it->first.IsScalar() && it->first.Scalar() == key) return it->second;
  }
  return YAML::Node(YAML::NodeType::Undefined);
}

common::Error ReadText(const YAML::Node& map, const char* key, std::string& out) {
  YAML::Node n = Member(map, key);
  if (!n.IsDefined() || n.IsNull()) return {};
  if (!n.IsScalar()) return Mismatch(n, key, "a text");
  // Any scalar is taken as written, so "logFile: 123" gives the text "123".
  out = n.Scalar();
  return {};
}

common::Error ReadBool(const YAML::Node& map, const char* key, bool& out) {
  YAML::Node n = Member(map, key);
  if (!n.IsDefined() || n.IsNull()) return {};
  // Decoding goes into a local, so a value of the wrong type leaves the field as it was.
  bool v = false;
  if (!n.IsScalar() || !YAML::convert<bool>::decode(n, v)) return Mismatch(n, key, "a truth value");
  out = v;
  return {};
}

common::Error ReadInt(const YAML::Node& map, const char* key, int64_t& out) {
  YAML::Node n = Member(map, key);
  if (!n.IsDefined() || n.IsNull()) return {};
  // Read as 64 bits so that a port such as 70000 still decodes and is then judged by
  // setDefaultConf instead of failing here.
  int64_t v = 0;
  if (!n.IsScalar() || !YAML::convert<int64_t>::decode(n, v)) return Mismatch(n, key, "an integer");
  out = v;
  return {};
}

common::Error CheckMap(const YAML::Node& n, const char* key, const char* what) {
  // A section written with nothing under it is null and passes as if it were absent.
  if (!n.IsDefined() || n.IsNull() || n.IsMap()) return {};
  return Mismatch(n, key, what);
}

common::Error Decode(const YAML::Node& root, TarvelConfig& c) {
  // An empty file ends here without an error, and checkConfig then supplies the defaults.
  if (!root.IsDefined() || root.IsNull()) return {};
  if (!root.IsMap()) return common::Error(Where(root) + "cannot decode " + Shown(root) + " as the configuration");
  common::Error err;
  // Keeps the first error only. Later readers still run and may fill more of c, which does no harm
  // because ParseConfig drops the record on error.
  auto step = [&err](common::Error e) {
    if (!err && e) err = std::move(e);
  };
  step(ReadText(root, "logFile", c.LogFile));
  step(ReadText(root, "logLevel", c.LogLevel));
  step(ReadText(root, "monitorFile", c.MonitorFile));
  step(ReadText(root, "cpmFile", c.CPMFile));

  YAML::Node fdc = Member(root, "fdc");
  step(CheckMap(fdc, "fdc", "the floppy drive settings"));
  // An absent or null section passes CheckMap too, so IsMap is still needed before its members are
  // read.
  if (!err && fdc.IsMap()) {
    step(ReadBool(fdc, "autoLoadB", c.FDC.AutoLoadB));
    step(ReadBool(fdc, "autoLoadC", c.FDC.AutoLoadC));
    step(ReadText(fdc, "floppyB", c.FDC.FloppyB));
    step(ReadText(fdc, "floppyC", c.FDC.FloppyC));
  }
  YAML::Node dbg = Member(root, "debugger");
  step(CheckMap(dbg, "debugger", "the debugger settings"));
  if (!err && dbg.IsMap()) {
    step(ReadBool(dbg, "enabled", c.Debugger.Enabled));
    step(ReadText(dbg, "host", c.Debugger.Host));
    step(ReadInt(dbg, "port", c.Debugger.Port));
    step(ReadBool(dbg, "stackTypes", c.Debugger.StackTypes));
  }
  return err;
}

}  // namespace

TarvelConfig TarvelConfig::Clone() const {
  // Fields are copied by hand: one added to the record must be added here, or the clone silently
  // keeps its initial value.
  TarvelConfig c;
  c.LogFile = LogFile;
  c.LogLevel = LogLevel;
  c.MonitorFile = MonitorFile;
  c.CPMFile = CPMFile;
  c.FDC.AutoLoadB = FDC.AutoLoadB;
  c.FDC.AutoLoadC = FDC.AutoLoadC;
  c.FDC.FloppyB = FDC.FloppyB;
  c.FDC.FloppyC = FDC.FloppyC;
  c.Debugger.Enabled = Debugger.Enabled;
  c.Debugger.Host = Debugger.Host;
  c.Debugger.Port = Debugger.Port;
  c.Debugger.StackTypes = Debugger.StackTypes;
  return c;
}

void setDefaultConf(TarvelConfig& conf) {
  if (conf.LogLevel.empty()) conf.LogLevel = "info";
  if (conf.LogFile.empty()) conf.LogFile = "tarvel.log";
  if (conf.MonitorFile.empty()) conf.MonitorFile = "rom/MON_v5.bin";
  if (conf.CPMFile.empty()) conf.CPMFile = "rom/CPM_v5.bin";
  // Both ends are accepted: 80 and 65535 stay, 79 and 65536 are replaced. A port missing from the
  // file is still 0 here, so it takes the default by the same path and is logged.
  if (conf.Debugger.Port < 80 || conf.Debugger.Port > 65535) {
    LOG_I("Port {} incorrect, using default: {}", conf.Debugger.Port, kDefaultPort);
    conf.Debugger.Port = kDefaultPort;
  }
}

void checkConfig(TarvelConfig& conf) {
  setDefaultConf(conf);
  if (conf.Debugger.Host.empty()) conf.Debugger.Host = kLoopbackHost;
}

common::Result<TarvelConfig> ParseConfig(std::string_view yamlText) {
  TarvelConfig conf;
  // yaml-cpp reports syntax errors by throwing. Decoding sits inside the block as well, so
  // exceptions from node access also become an error result.
  try {
    YAML::Node root = YAML::Load(std::string(yamlText));
    if (auto err = Decode(root, conf)) return std::unexpected(err);
  } catch (const YAML::Exception& e) {
    return common::fail(e.what());
  }
  checkConfig(conf);
  return conf;
}

common::Result<TarvelConfig> ReadConfig(const std::string& path) {
  auto text = common::files::ReadText(path, kConfigFileLimit);
  if (!text) return common::fail("Can not open config file: " + ReadingError(text.error().message()));
  auto conf = ParseConfig(*text);
  if (!conf) return common::fail("Config file error: " + conf.error().message());
  return conf;
}

void LoadConfig() {
  auto conf = ReadConfig(kConfigFile);
  if (!conf) {
    LOG_P("{}", conf.error().message());
    return;
  }
  // Assigned in place: references obtained earlier from Current stay valid and show the new
  // values.
  gCurrent = std::move(*conf);
}

const TarvelConfig& Current() {
  return gCurrent;
}

}  // namespace config
