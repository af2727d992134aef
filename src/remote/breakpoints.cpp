// Breakpoints, memory breakpoints and the CPU history.

#include <fmt/format.h>

#include "common/text.h"
#include "logger/logger.h"
#include "remote/commands.h"
#include "remote/numbers.h"
#include "remote/zrcp.h"

namespace remote::cmd {

using common::Excerpt;

// Takes a breakpoint number and its condition. The condition is handed over as text, and an error
// from the debugger goes back to the client as the response.
std::string setBreakpoint(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() < 2) {
    LOG_E("Invalid set breakpoint parameters: {}", Excerpt(params));
    return "Error, invalid parameters";
  }
  auto n = ParsePrefixed(f[0], 16);
  // Only 1 to 256 pass, so the later cast to 16 bits cannot change the number.
  if (!n || *n == 0 || *n > 256) {
    LOG_E("Invalid breakpoint number: {}", Excerpt(f[0]));
    return "Error, invalid breakpoint number";
  }
  // The rest of the text after the number, from the blank that follows it.
  const std::string condition(params.substr(f[0].size()));
  if (auto err = t.d.SetBreakpoint(static_cast<uint16_t>(*n), condition)) return "Error: " + err.message();
  return {};
}

namespace {

// Shared by enable-breakpoint and disable-breakpoint. An unreadable number is only logged, and the
// client gets an empty response, the same as for success.
std::string setBreakpointState(Target& t, std::string_view params, bool enable) {
  auto n = ParseDecimal(params);
  if (!n) {
    LOG_E("Invalid breakpoint parameter: {}", Excerpt(params));
    return {};
  }
  auto& d = t.d;
  // Enabling one breakpoint is refused while breakpoints as a whole are off; disabling one is
  // allowed in either state.
  if (enable && !d.BreakpointsEnabled()) return "Error. You must enable breakpoints first";
  d.SetBreakpointEnabled(static_cast<uint16_t>(*n), enable);
  return {};
}

}  // namespace

std::string enableBreakpoint(Target& t, std::string_view params) {
  return setBreakpointState(t, params, true);
}

std::string disableBreakpoint(Target& t, std::string_view params) {
  return setBreakpointState(t, params, false);
}

std::string setBreakpointPassCount(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  if (f.size() != 2) {
    LOG_E("Set breakpoint passCount failed, expected 2 params, got {}", f.size());
    // Extra fields are logged and then ignored. Fewer than two end the command, because f[1] is
    // read below.
    if (f.size() < 2) return {};
  }
  int64_t n = 0, count = 0;
  if (auto v = ParseDecimal(f[0])) {
    n = *v;
    if (n < 0 || n > 256) LOG_E("Invalid BP no.: <nil>");
  } else {
    LOG_E("Invalid BP no.: {}", v.error().message());
  }
  if (auto v = ParseDecimal(f[1])) {
    count = *v;
    if (count < 0 || count > 65535) LOG_E("Invalid BP passCount: <nil>");
  } else {
    LOG_E("Invalid BP passCount: {}", v.error().message());
  }
  t.d.SetBreakpointPassCount(static_cast<uint16_t>(n), static_cast<uint16_t>(count));
  return {};
}

// Takes an address, then an optional access type and an optional size. An address alone sets type
// 3 and size 1, and a size can only be given after a type. The debugger is called once all the
// given fields have parsed, so a refused field leaves its memory breakpoints as they were.
std::string SetMemBreakpoint(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  auto address = ParseAddress(f[0]);
  if (!address) return fmt::format("error, illegal address: '{}'", Excerpt(f[0]));
  uint64_t type = 3;
  if (f.size() >= 2) {
    // This t hides the Target inside the block; after the block, t is the Target again.
    auto t = ParseAddress(f[1]);
    if (!t || *t > 3) return fmt::format("error, illegal access type: '{}'", Excerpt(f[1]));
    type = *t;
  }
  uint64_t size = 1;
  if (f.size() >= 3) {
    auto s = ParseAddress(f[2]);
    if (!s) return fmt::format("error, illegal memory size: '{}'", Excerpt(f[2]));
    size = *s;
  }
  t.d.SetMemBreakpoint(static_cast<uint16_t>(*address), static_cast<uint8_t>(type), static_cast<uint16_t>(size));
  return {};
}

// The first field picks the subcommand. Changes answer with an empty response, "get" answers with
// the recorded state, and a missing or unreadable argument gives "error".
std::string doCpuHistory(Target& t, std::string_view params) {
  auto f = SplitFields(params);
  auto& d = t.d;
  const std::string_view sub = f[0];
  if (sub == "get") {
    if (f.size() != 2) return "error";
    auto index = ParseDecimal(f[1]);
    if (!index) return "error";
    auto entry = d.CpuHistory(*index);
    // A readable index without an entry has its own text, so a client can tell it from a malformed
    // request.
    if (!entry) return "ERROR: index out of range";
    return stateResponse(t.c, *entry);
  }
  if (sub == "clear") {
    d.CpuHistoryClear();
    return {};
  }
  // Two separate switches share this syntax. Only the exact word "yes" turns one on; any other
  // word, such as "YES" or "1", turns it off.
  if (sub == "enabled" || sub == "started") {
    if (f.size() != 2) return "error";
    if (sub == "enabled") {
      d.SetCpuHistoryEnabled(f[1] == "yes");
    } else {
      d.SetCpuHistoryStarted(f[1] == "yes");
    }
    return {};
  }
  if (sub == "set-max-size") {
    if (f.size() != 2) return "error";
    auto size = ParseDecimal(f[1]);
    if (!size) return "error";
    d.SetCpuHistoryMaxSize(*size);
    return {};
  }
  // An unknown subcommand gets an empty response rather than an error.
  return {};
}

}  // namespace remote::cmd
