// load-binary and the snapshots: files read and written outside the machine lock.

#include "common/files.h"

#include <optional>

#include "common/text.h"
#include "logger/logger.h"
#include "remote/commands.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"

namespace remote::cmd {

using common::Excerpt;

std::string loadBinary(machine::Machine& machine, std::string_view params) {
  static constexpr const char* kError = "ERROR loading file";
  auto f = SplitFields(params);
  if (f.size() < 2) {
    LOG_E("Invalid load parameters: {}", Excerpt(params));
    return kError;
  }
  std::string_view name = Trim(f[0]);
  if (name.starts_with('"')) name.remove_prefix(1);
  if (name.size() > 1 && name.ends_with('"')) name.remove_suffix(1);
  auto addr = ParseDecimal(f[1]);
  if (!addr || *addr < 0 || *addr > 0xFFFF || name.empty()) {
    LOG_E("Invalid load parameters: {}", Excerpt(params));
    return kError;
  }
  std::optional<int64_t> length;
  if (f.size() >= 3) {
    if (auto l = ParsePrefixedSigned(f[2], 32)) length = *l;
  }

  // Read without the machine lock; a larger file cannot be placed in the 64 KB address space without
  // overwriting its own start.
  auto bytes = common::files::ReadBytes(std::string(name), kMaxLoadBinary);
  if (!bytes) {
    LOG_E("Error reading file: {}", bytes.error().message());
    return kError;
  }
  if (length && *length != static_cast<int64_t>(bytes->size())) {
    LOG_W("File size does not match the specified length. Expected {} bytes, got {}.", *length, bytes->size());
  }
  machine.With([&](Computer& c) {
    auto a = static_cast<uint16_t>(*addr);
    for (uint8_t b : *bytes) c.MemWrite(a++, b);
  });
  return {};
}

std::string snapshotSave(machine::Machine& machine, std::string_view params) {
  if (auto err = machine.SaveSnapshot(std::string(Trim(params)))) return "Error saving snapshot: " + err.message();
  return {};
}

std::string snapshotLoad(machine::Machine& machine, std::string_view params) {
  if (auto err = machine.LoadSnapshot(std::string(Trim(params)))) return "Error load snapshot: " + err.message();
  return {};
}

}  // namespace remote::cmd
