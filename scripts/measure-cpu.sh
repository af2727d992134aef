#!/usr/bin/env bash
# Host CPU used by the whole tarvel process under Xvfb: 20 s at normal speed, then 10 s at full speed
# (the fast-forward button clicked with xdotool), with a screenshot of each for the status line.
# Usage: scripts/measure-cpu.sh [build folder]   (default build/release; needs tarvel and rom/ in run/)
set -euo pipefail
build=$(realpath "${1:-build/release}")
run=$build/run
work=$(mktemp -d)
xvfb_pid=
tarvel_pid=
cleanup() {
  [ -n "$tarvel_pid" ] && kill "$tarvel_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$run/rom" "$work/rom"
printf 'debugger:\n  enabled: false\n  port: 10000\n' >"$work/tarvel.yml"

exec 5<> <(:)
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display <&5
export DISPLAY=":$display"
unset QT_QPA_PLATFORM
(cd "$work" && exec "$run/tarvel") >"$work/tarvel.log" 2>&1 &
tarvel_pid=$!
wid=
for _ in $(seq 1 100); do
  wid=$(xdotool search --name "Океан 240.2" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "no window"; exit 1; }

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
