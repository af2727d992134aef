// The command table, and the commands that are a line or two.

#include "remote/commands.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "logger/logger.h"
#include "remote/zrcp.h"

namespace remote::cmd {

namespace {

// The text carries its own line end because run is framed as NoPrompt and goes out as it is.
constexpr std::string_view kRunning =
    "Running until a breakpoint, key press or data sent, menu opening or other event\n";

using UnderLock = std::string (*)(Target&, std::string_view);

// This helper and the two after it each fill the one handler pointer that belongs to their lock
// policy and leave the other two null, so a table entry cannot pair a policy with the wrong kind
// of handler. Being constexpr, they let the table be built and checked at compile time.
constexpr Command under(std::string_view name, UnderLock handler, Framing framing = Framing::Response) {
  return Command{name, Lock::Under, framing, handler, nullptr, nullptr};
}
// The handler gets the Machine instead of a Target, since a Target is valid only while the lock is
// held.
constexpr Command files(std::string_view name, std::string (*handler)(machine::Machine&, std::string_view)) {
  return Command{name, Lock::Files, Framing::Response, nullptr, handler, nullptr};
}
// The handler gets the Zrcp and a callable that reports an interruption, and it builds a Reply
// itself rather than plain text.
constexpr Command unlocked(std::string_view name, Reply (*handler)(Zrcp&, std::string_view, const Interrupted&)) {
  return Command{name, Lock::None, Framing::Response, nullptr, nullptr, handler};
}

// Gives an empty response for commands that change nothing. For quit the work is done by the
// framing, which ends the connection.
std::string nothing(Target&, std::string_view) {
  return {};
}

// In ascending name order, for the binary search.
constexpr auto kCommands = std::to_array<Command>({
    under("about", [](Target&, std::string_view) -> std::string { return "ZEsarUX remote command protocol"; }),
    under("clear-membreakpoints",
          [](Target& t, std::string_view) -> std::string {
            t.d.ClearMemBreakpoints();
            return {};
          }),
    under("close-all-menus", nothing),  // accepted, nothing to do
    under("cpu-code-coverage", codeCoverage),
    under("cpu-history", doCpuHistory),
    under("cpu-step", cpuStep),
    unlocked("cpu-step-over", cpuStepOver),
    under("disable-breakpoint", disableBreakpoint),
    under("disable-breakpoints",
          [](Target& t, std::string_view) -> std::string {
            // Turns off breakpoints as a whole, unlike disable-breakpoint, which takes a number.
            // After this, enable-breakpoint is expected to be refused until enable-breakpoints has
            // been sent.
            t.d.SetBreakpointsEnabled(false);
            return {};
          }),
    under("disassemble", disassemble),
    under("enable-breakpoint", enableBreakpoint),
    under("enable-breakpoints",
          [](Target& t, std::string_view) -> std::string {
            t.d.SetBreakpointsEnabled(true);
            return {};
          }),
    under("enter-cpu-step",
          [](Target& t, std::string_view) -> std::string {
            // Step mode is set here and stays in the debugger after the command returns;
            // exit-cpu-step clears it.
            t.d.SetStepMode(true);
            return {};
          }),
    under("exit-cpu-step",
          [](Target& t, std::string_view) -> std::string {
            t.d.SetStepMode(false);
            return {};
          }),
    under("extended-stack", extendedStack),
    under("get-cpu-frequency", [](Target& t, std::string_view) { return fmt::format("{}", t.c.CPUFrequency()); }),
    under("get-current-machine", [](Target&, std::string_view) -> std::string { return "64K RAM, no ZX\n"; }),
    under("get-registers", getRegisters),
    under("get-tstates-partial", [](Target& t, std::string_view) { return fmt::format("{}", t.c.TStatesPartial()); }),
    under("get-version", [](Target&, std::string_view) -> std::string { return "12.1"; }),
    under("hard-reset-cpu",
          [](Target& t, std::string_view) -> std::string {
            t.c.Reset();
            return {};
          }),
    files("load-binary", loadBinary),
    under("quit", nothing, Framing::Quit),
    under("read-memory", readMemory),
    under("reset-tstates-partial",
          [](Target& t, std::string_view) -> std::string {
            t.c.ResetTStatesPartial();
            return {};
          }),
    under(
        "run",
        [](Target& t, std::string_view) -> std::
                                            string {
                                              // Only switches the mode and returns. The handler
                                              // holds the machine lock, which the emulator loop
                                              // also needs, so waiting here for a breakpoint would
                                              // keep the machine from ever reaching one. A stop is
                                              // reported later through BreakpointHit.
                                              t.d.SetRunMode(true);
                                              return std::string(kRunning);
                                            },
        Framing::NoPrompt),
    files("save-binary", saveBinary),
    under("set-breakpoint", setBreakpoint),
    under("set-breakpointaction", nothing),  // accepted, nothing to do
    under("set-breakpointpasscount", setBreakpointPassCount),
    under("set-debug-settings",
          [](Target&, std::string_view params) -> std::string {
            // The settings are logged and have no other effect; the client still gets an empty
            // response.
            LOG_D("Set debug settings to {}", params);
            return {};
          }),
    under("set-membreakpoint", SetMemBreakpoint),
    under("set-register", setRegister),
    files("smartload", smartLoad),
    files("snapshot-load", snapshotLoad),
    files("snapshot-save", snapshotSave),
    under("write-memory", writeMemory),
    under("write-memory-raw", writeMemoryRaw),
});

// An entry added out of order stops the build instead of making some names unfindable. A name
// sorts before longer names that begin with it, so "cpu-step" comes before "cpu-step-over" and
// "set-breakpoint" before "set-breakpointaction".
static_assert(std::is_sorted(kCommands.begin(), kCommands.end(),
                             [](const Command& a, const Command& b) { return a.name < b.name; }),
              "the command table is searched by name");

}  // namespace

// The result points into the constant table, so it stays valid for the whole process and the
// caller must not free it. Names match exactly, letter case included.
const Command* FindCommand(std::string_view name) {
  const auto* it = std::lower_bound(kCommands.begin(), kCommands.end(), name,
                                    [](const Command& c, std::string_view n) { return c.name < n; });
  // The search gives the first name not below the one asked for, which need not be equal: "cpu"
  // lands on "cpu-code-coverage" and "zzz" on the end. Both must give nullptr, and the end must be
  // ruled out before the name is read.
  return it != kCommands.end() && it->name == name ? &*it : nullptr;
}

}  // namespace remote::cmd
