#!/usr/bin/env bash
# End to end under Xvfb: start the real tarvel with our ROM, photograph its window, type on it with
# xdotool and see the typed text reach the machine's screen, then end it with SIGTERM and expect a clean
# exit. Usage: gui_e2e.sh <tarvel executable> <run folder with rom/> <output folder for the screenshots>
set -euo pipefail
exe=$(realpath "$1")
run=$(realpath "$2")
out=$3
for tool in Xvfb xdotool import compare convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$run/rom/MON_v5.bin" ] || { echo "SKIP: no ROM images in $run/rom"; exit 77; }
mkdir -p "$out"

source "$(dirname "$0")/../../scripts/xvfb-session.sh"
xvfb_session_start "$run"
xvfb_session_tarvel "$exe"

sleep 2  # the monitor boots and draws its prompt
import -window "$wid" "$out/before.png"
geometry=$(identify -format '%wx%h' "$out/before.png")
echo "window $wid, screenshot $geometry"
[ "$geometry" = "600x600" ] || { echo "unexpected window size $geometry"; exit 1; }
colours=$(convert "$out/before.png" -crop 512x480+44+70 +repage -format '%k' info:)
[ "$colours" -gt 1 ] || { echo "the screen area is blank"; exit 1; }

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool type --delay 60 --window "$wid" "HELLO"
sleep 1
import -window "$wid" "$out/after.png"

# Only the machine's screen counts: the status line below it changes every second by itself.
screen="512x480+44+70"
convert "$out/before.png" -crop "$screen" +repage "$out/before-screen.png"
convert "$out/after.png" -crop "$screen" +repage "$out/after-screen.png"
changed=$(compare -metric AE "$out/before-screen.png" "$out/after-screen.png" null: 2>&1 || true)
echo "pixels changed by typing: $changed"
[ "${changed%%.*}" -gt 0 ] || { echo "typing changed nothing on the screen"; cat "$work/tarvel.log"; exit 1; }

kill -TERM "$tarvel_pid"
status=0
wait "$tarvel_pid" || status=$?
tarvel_pid=
echo "tarvel exit status $status"
head -n 3 "$work/tarvel.log"
[ "$status" -eq 0 ] || { cat "$work/tarvel.log"; exit 1; }
echo "PASS"
