#!/usr/bin/env bash
# Host CPU used by tarvel under Xvfb, idle at our monitor's prompt: the whole process and its emulator
# and GUI threads at normal speed, beside a bare loop that wakes 1,000 times a second (bench/sleepLoop)
# measured over the same seconds, since what a wake-up costs depends on the host and on its load. Then
# full speed (the fast-forward button clicked with xdotool). Screenshots of the status line of both.
# Usage: scripts/measure-cpu.sh [build folder]   (default build/release; needs tarvel, rom/ in run/ and
#        bench/sleepLoop)   TARVEL_MEASURE_SECONDS: the normal-speed span (default 30)
set -euo pipefail
build=$(realpath "${1:-build/release}")
run=$build/run
seconds=${TARVEL_MEASURE_SECONDS:-30}
out=${TARVEL_MEASURE_OUT:-$build}
[ -x "$build/bench/sleepLoop" ] || { echo "no $build/bench/sleepLoop: build the sleepLoop target"; exit 1; }
source "$(dirname "$0")/xvfb-session.sh"

sleeper_pid=
stop_sleeper() { [ -n "$sleeper_pid" ] && kill "$sleeper_pid" 2>/dev/null || true; }
trap 'stop_sleeper; xvfb_session_cleanup' EXIT

xvfb_session_start "$run"
xvfb_session_tarvel "$run/tarvel"

# Nanoseconds on a processor: one thread, or every thread of a process.
thread_ns() { awk '{print $1}' "$1/schedstat"; }
process_ns() { cat "/proc/$1"/task/*/schedstat | awk '{s += $1} END {printf "%.0f\n", s}'; }
thread_named() {  # pid name -> the task folder
  local t
  for t in /proc/"$1"/task/*; do
    [ "$(cat "$t/comm")" = "$2" ] && { echo "$t"; return; }
  done
  return 0
}
percent() { awk -v d="$1" -v s="$2" 'BEGIN { printf "%.2f", d / s / 1e7 }'; }  # ns, seconds -> % of a core

emu=$(thread_named "$tarvel_pid" emulator)
gui=/proc/$tarvel_pid/task/$tarvel_pid
[ -n "$emu" ] || emu=$gui  # a build that does not name its threads: the split below is then meaningless
"$build/bench/sleepLoop" &
sleeper_pid=$!
sleep 3  # the monitor reaches its prompt, the sleep loop settles

p0=$(process_ns "$tarvel_pid"); e0=$(thread_ns "$emu"); g0=$(thread_ns "$gui"); s0=$(process_ns "$sleeper_pid")
sleep "$seconds"
p1=$(process_ns "$tarvel_pid"); e1=$(thread_ns "$emu"); g1=$(thread_ns "$gui"); s1=$(process_ns "$sleeper_pid")
stop_sleeper
sleeper_pid=
echo "normal speed, $seconds s idle at the monitor prompt:"
echo "  tarvel, whole process: $(percent $((p1 - p0)) "$seconds") % of one core" \
  "(emulator thread $(percent $((e1 - e0)) "$seconds") %, GUI thread $(percent $((g1 - g0)) "$seconds") %)"
echo "  bare 1 kHz sleep loop, same seconds: $(percent $((s1 - s0)) "$seconds") % of one core"
import -window "$wid" "$out/measure-normal.png"
convert "$out/measure-normal.png" -crop 600x24+0+572 +repage -scale 200% "$out/measure-normal-label.png"

# The fast-forward button of the toolbar.
xdotool mousemove --window "$wid" 433 26 click 1
sleep 3
p0=$(process_ns "$tarvel_pid")
sleep 10
p1=$(process_ns "$tarvel_pid")
echo "full speed: $(percent $((p1 - p0)) 10) % of one core over 10 s"
sleep 1
import -window "$wid" "$out/measure-full.png"
convert "$out/measure-full.png" -crop 600x24+0+572 +repage -scale 200% "$out/measure-full-label.png"
echo "status lines in $out/measure-normal-label.png and $out/measure-full-label.png"
kill -TERM "$tarvel_pid"
wait "$tarvel_pid" || true
tarvel_pid=
