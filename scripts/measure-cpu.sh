#!/usr/bin/env bash
# Host CPU used by the whole tarvel process under Xvfb: 20 s at normal speed, then 10 s at full speed
# (the fast-forward button clicked with xdotool), with a screenshot of each for the status line.
# Usage: scripts/measure-cpu.sh [build folder]   (default build/release; needs tarvel and rom/ in run/)
set -euo pipefail
build=$(realpath "${1:-build/release}")
run=$build/run
source "$(dirname "$0")/xvfb-session.sh"
xvfb_session_start "$run"
xvfb_session_tarvel "$run/tarvel"

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$tarvel_pid/stat"; }
measure() {  # seconds -> percent of one core
  local a b
  a=$(cpu)
  sleep "$1"
  b=$(cpu)
  awk -v d=$((b - a)) -v t="$ticks" -v s="$1" 'BEGIN { printf "%.1f", 100 * d / t / s }'
}
out=${TARVEL_MEASURE_OUT:-$build}
sleep 3
echo "normal speed: $(measure 20) % of one core over 20 s"
import -window "$wid" "$out/measure-normal.png"
# The fast-forward button of the toolbar.
xdotool mousemove --window "$wid" 433 26 click 1
sleep 3
echo "full speed: $(measure 10) % of one core over 10 s"
sleep 1
import -window "$wid" "$out/measure-full.png"
convert "$out/measure-full.png" -crop 600x24+0+572 +repage -scale 200% "$out/measure-full-label.png"
echo "screenshots in $out (measure-normal.png, measure-full.png, measure-full-label.png)"
kill -TERM "$tarvel_pid"
wait "$tarvel_pid" || true
tarvel_pid=
