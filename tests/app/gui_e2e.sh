#!/usr/bin/env bash
# End to end under Xvfb: start the real tarvel with our ROM, photograph its window, type on it with
# xdotool and see the typed text reach the machine's screen; insert a disk image made here through the
# context menu and its file dialog, boot it, type a line at 1 ms a key into the program on it and read
# the line back from the machine's memory over the remote debugger; then end tarvel with SIGTERM and
# expect a clean exit.
# Usage: gui_e2e.sh <tarvel executable> <run folder with rom/> <output folder for the screenshots>
set -euo pipefail
exe=$(realpath "$1")
run=$(realpath "$2")
out=$3
for tool in Xvfb xdotool import compare convert nc; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -f "$run/rom/MON_v5.bin" ] || { echo "SKIP: no ROM images in $run/rom"; exit 77; }
mkdir -p "$out"

# A port for the remote debugger that nothing listens on yet.
port=
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 20000))
  if ! nc -z 127.0.0.1 "$candidate" 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || { echo "no free port"; exit 1; }

source "$(dirname "$0")/../../scripts/xvfb-session.sh"
xvfb_session_start "$run" "$port"
xvfb_session_tarvel "$exe"

sleep 2  # the system boots and draws the CP/M prompt
import -window "$wid" "$out/before.png"
geometry=$(identify -format '%wx%h' "$out/before.png")
echo "window $wid, screenshot $geometry"
[ "$geometry" = "600x600" ] || { echo "unexpected window size $geometry"; exit 1; }
colours=$(convert "$out/before.png" -crop 512x480+44+70 +repage -format '%k' info:)
[ "$colours" -gt 1 ] || { echo "the screen area is blank"; exit 1; }

xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool type --delay 60 --window "$wid" "HELLO"

# Only the machine's screen counts: the status line below it changes every second by itself.
screen="512x480+44+70"
convert "$out/before.png" -crop "$screen" +repage "$out/before-screen.png"
for _ in $(seq 1 10); do
  sleep 0.5
  import -window "$wid" "$out/after.png"
  convert "$out/after.png" -crop "$screen" +repage "$out/after-screen.png"
  changed=$(compare -metric AE "$out/before-screen.png" "$out/after-screen.png" null: 2>&1 || true)
  [ "${changed%%.*}" -gt 0 ] && break
done
echo "pixels changed by typing: $changed"
[ "${changed%%.*}" -gt 0 ] || { echo "typing changed nothing on the screen"; cat "$work/tarvel.log"; exit 1; }
xdotool key --window "$wid" ctrl+x  # the CP/M line input drops the line typed so far

# A disk whose boot track holds a program: at 0100h it reads keys through the console input call and
# stores them from 0200h on, for ever. The rest of the disk is blank (E5h).
#   LD HL,0200h / loop: PUSH HL / LD C,1 / CALL 0005h / POP HL / LD (HL),A / INC HL / JR loop
disk="$work/boot.img"
{
  printf '\x21\x00\x02\xE5\x0E\x01\xCD\x05\x00\xE1\x77\x23\x18\xF5'
  head -c $((737280 - 14)) /dev/zero | tr '\0' '\345'
} >"$disk"

# Right click on the picture, the menu's first action (the drives' file names above it are not
# selectable), then the path into the file dialog.
xdotool mousemove --window "$wid" 300 300 click 3
sleep 0.5
xdotool key Down Return
dialog=
for _ in $(seq 1 50); do
  dialog=$(xdotool search --name "Insert disk into B:" 2>/dev/null | head -n 1 || true)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { echo "no file dialog"; import -window root "$out/no-dialog.png"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
xdotool type --delay 20 "$disk"
xdotool key Return
sleep 1
import -window "$wid" "$out/inserted.png"

# Boot it from the monitor (the CCP's MON) and type a line at 1 ms a key: the program must receive
# every key, in order.
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
xdotool type --delay 60 --window "$wid" "MON"
xdotool key --window "$wid" Return
sleep 1
xdotool type --delay 60 --window "$wid" "B"
xdotool key --window "$wid" Return
sleep 1
line="Typing at one key a millisecond loses nothing 0123456789 ABCDE"
[ ${#line} -eq 62 ] || { echo "the test line is ${#line} characters, not 62"; exit 1; }
xdotool type --delay 1 --window "$wid" "$line"
# The program stores the line within a few tenths of a second; a loaded host may take longer.
want=$(printf '%s' "$line" | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
for _ in $(seq 1 20); do
  sleep 0.5
  got=$(printf 'read-memory 512 62\n' | timeout 10 nc -q 1 127.0.0.1 "$port" | tr -d '\r' | grep -oE '[0-9A-F]{124}' | head -n 1 || true)
  [ "$got" = "$want" ] && break
done
import -window "$wid" "$out/typed-fast.png"
echo "typed:    $want"
echo "received: $got"
[ "$got" = "$want" ] || { echo "the program did not receive the line as typed"; tail -n 20 "$work/tarvel.log"; exit 1; }

kill -TERM "$tarvel_pid"
status=0
wait "$tarvel_pid" || status=$?
tarvel_pid=
echo "tarvel exit status $status"
head -n 3 "$work/tarvel.log"
[ "$status" -eq 0 ] || { cat "$work/tarvel.log"; exit 1; }
echo "PASS"
