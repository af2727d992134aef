// load-binary, save-binary, smartload and the snapshots: files read and written outside the machine lock.
// Every file name may be given in double quotes, and must be when it holds blanks (load-binary,
// save-binary); unquoted names keep their old readings.

#include <optional>

#include "common/text.h"
#include "logger/logger.h"
#include "machine/program.h"
#include "remote/commands.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"

namespace remote::cmd {

using common::Excerpt;

namespace {

// A field in the decimal syntax or, failing that, the address syntax, as an unsigned value of at most
// `max`.
std::optional<uint64_t> count(std::string_view field, uint64_t max) {
  if (auto v = ParseDecimalOrAddress(field, 64); v && *v <= max) return *v;
  return std::nullopt;
}

}  // namespace

std::string loadBinary(machine::Machine& machine, std::string_view params) {
  static constexpr const char* kError = "ERROR loading file";
  std::string_view name;
  std::vector<std::string_view> f;
  if (auto quoted = QuotedLeadingPath(params)) {
    // The fields after the name, as if the name were the first of them.
    name = quoted->path;
    f = SplitFields(quoted->rest);
    f.insert(f.begin(), name);
  } else {
    f = SplitFields(params);
    if (f.size() >= 2) {
      name = Trim(f[0]);
      if (name.starts_with('"')) name.remove_prefix(1);
      if (name.size() > 1 && name.ends_with('"')) name.remove_suffix(1);
    }
  }
  if (f.size() < 2) {
    LOG_E("Invalid load parameters: {}", Excerpt(params));
    return kError;
  }
  auto addr = ParseDecimal(f[1]);
  if (!addr || *addr < 0 || *addr > 0xFFFF || name.empty()) {
    LOG_E("Invalid load parameters: {}", Excerpt(params));
    return kError;
  }
  std::optional<int64_t> length;
  if (f.size() >= 3) {
    if (auto l = ParsePrefixedSigned(f[2], 32)) length = *l;
  }

  auto loaded = machine.LoadMemory(std::string(name), static_cast<uint16_t>(*addr));
  if (!loaded) {
    LOG_E("Error reading file: {}", loaded.error().message());
    return kError;
  }
  if (length && *length != static_cast<int64_t>(*loaded)) {
    LOG_W("File size does not match the specified length. Expected {} bytes, got {}.", *length, *loaded);
  }
  return {};
}

std::string saveBinary(machine::Machine& machine, std::string_view params) {
  static constexpr const char* kError = "ERROR saving file";
  // ADDRESS and LENGTH, then the name: the rest of the text.
  const size_t first = params.find(' ');
  const size_t second = first == std::string_view::npos ? first : params.find(' ', first + 1);
  if (second == std::string_view::npos) {
    LOG_E("Invalid save parameters: {}", Excerpt(params));
    return kError;
  }
  const auto address = count(params.substr(0, first), 0xFFFF);
  const auto length = count(params.substr(first + 1, second - first - 1), 0x10000);
  const std::string_view name = WholePath(params.substr(second + 1));
  if (!address || !length || name.empty()) {
    LOG_E("Invalid save parameters: {}", Excerpt(params));
    return kError;
  }
  if (auto err = machine.SaveMemory(std::string(name), static_cast<uint16_t>(*address), *length)) {
    LOG_E("Error writing file: {}", err.message());
    return kError;
  }
  return {};
}

std::string smartLoad(machine::Machine& machine, std::string_view params) {
  const std::string name(WholePath(params));
  const auto kind = machine::ProgramKindOf(name);
  if (!kind) {
    return "ERROR loading file: " + Excerpt(name) + ": smartload takes a .com, .hex, .bin or .json file";
  }
  // A snapshot answers as snapshot-load does.
  if (*kind == machine::ProgramKind::Snapshot) return snapshotLoad(machine, params);
  if (auto err = machine.LoadProgram(name, *kind)) {
    LOG_E("Error reading file: {}", err.message());
    return "ERROR loading file: " + err.message();
  }
  return {};
}

std::string snapshotSave(machine::Machine& machine, std::string_view params) {
  if (auto err = machine.SaveSnapshot(std::string(WholePath(params)))) return "Error saving snapshot: " + err.message();
  return {};
}

std::string snapshotLoad(machine::Machine& machine, std::string_view params) {
  if (auto err = machine.LoadSnapshot(std::string(WholePath(params)))) return "Error load snapshot: " + err.message();
  return {};
}

}  // namespace remote::cmd
