#!/usr/bin/env bash
# End to end under Xvfb, with the real tarvel, our ROM, xdotool for the keyboard and the mouse, xclip for
# the clipboard and the remote debugger to read the machine's memory:
#   - the window's size, and typing reaching the machine's screen;
#   - every action that opens a dialog (the picture's menu: insert B: and C:, save B: and C: as, new
#     blank disk; the menu bar: send a file to the serial line), three rounds, each after a message over
#     the picture: open and cancel, then open and choose a file; tarvel stays alive;
#   - a disk inserted that way boots, and a line typed at 1 ms a key reaches its program whole;
#   - an Intel HEX file sent through the menu is loaded by the monitor's L and run with G;
#   - 2,000 characters pasted into the monitor, and into a CP/M program reading with BDOS 10;
#   - keys typed while a program computes for two seconds, read afterwards in order;
#   - a disk the software wrote: Power off and on and closing ask, and Discard, Cancel and Save do what
#     they say; closing with nothing modified ends the process, as SIGTERM does.
# With "valgrind" as the fourth argument only the dialog rounds run, under valgrind's memcheck, which
# must report no invalid read or write (the sanitizers do not see inside Qt).
# Usage: gui_e2e.sh <tarvel executable> <run folder with rom/> <output folder for the screenshots> [valgrind]
set -euo pipefail
exe=$(realpath "$1")
run=$(realpath "$2")
out=$3
mode=${4:-full}
tools=(Xvfb xdotool import compare convert nc xclip)
[ "$mode" = valgrind ] && tools+=(valgrind)
for tool in "${tools[@]}"; do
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

fail() {
  echo "FAIL: $*"
  import -window root "$out/failure.png" 2>/dev/null || true
  tail -n 30 "$work/tarvel.log" || true
  exit 1
}
alive() { kill -0 "$tarvel_pid" 2>/dev/null || fail "tarvel ended: $*"; }
focus() {  # a window that may not be mapped yet (valgrind is slow to get there)
  for _ in $(seq 1 300); do
    xdotool windowfocus --sync "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "cannot focus window $1"
}
# The id of the window with exactly this title, waited for up to $2 tenths of a second.
window_named() {
  local id=
  for _ in $(seq 1 "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() {  # title: waits until no window has it
  for _ in $(seq 1 300); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the window \"$1\" stayed"
}
# What a remote command answers, and memory as upper-case hexadecimal.
zrcp() { printf '%s\n' "$1" | timeout 10 nc -q 1 127.0.0.1 "$port" | tr -d '\r'; }
memory() { zrcp "read-memory $1 $2" | grep -oE "[0-9A-F]{$(($2 * 2))}" | head -n 1 || true; }
hex_of() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n' | tr 'a-f' 'A-F'; }
# Waits up to 20 s for memory at $1 to hold the hexadecimal $2, then says where it first differs and
# what it holds there.
expect_memory() {
  local got= i
  for _ in $(seq 1 40); do
    got=$(memory "$1" $((${#2} / 2)))
    [ "$got" = "$2" ] && return 0
    sleep 0.5
  done
  for ((i = 0; i < ${#2}; i += 2)); do [ "${got:i:2}" = "${2:i:2}" ] || break; done
  printf 'the first %d of %d bytes arrived; from there:\n' $((i / 2)) $((${#2} / 2))
  echo "want: ${2:i:96}"
  echo "got:  ${got:i:96}"
  return 1
}
type_keys() { focus "$wid"; xdotool type --delay "${2:-60}" --window "$wid" "$1"; }
enter() { focus "$wid"; xdotool key --window "$wid" Return; }
message() { focus "$wid"; xdotool key F12; sleep 0.3; }  # a screenshot, and its message over the picture
picture_menu() {  # the n-th action of the picture's menu (the drive lines above are not selectable)
  xdotool mousemove --window "$wid" 300 300 click 3
  sleep 0.4
  for _ in $(seq 1 "$1"); do xdotool key Down; done
  xdotool key Return
}
menu_bar() { focus "$wid"; xdotool key "alt+$1"; sleep 0.3; xdotool key "$2"; }
# Opens a file dialog with the command that follows, then cancels it (empty path) or chooses the path.
file_dialog() {
  local title=$1 path=$2 dialog
  shift 2
  "$@"
  dialog=$(window_named "$title" 300) || fail "no dialog \"$title\""
  focus "$dialog"
  sleep 0.2
  if [ -z "$path" ]; then
    xdotool key Escape
  else
    xdotool type --delay 5 "$path"
    xdotool key Return
  fi
  gone "$title"
  alive "after the dialog \"$title\""
}
# A disk whose boot track holds the given program bytes (printf escapes); the rest is blank (E5h).
boot_disk() {
  {
    printf "$2"
    head -c $((737280 - $(printf "$2" | wc -c))) /dev/zero | tr '\0' '\345'
  } >"$1"
}
# An Intel HEX data record for bytes at an address (both hexadecimal text), with its checksum.
hex_record() {
  local bytes=$2 n=$((${#2} / 2)) sum i
  sum=$((n + 0x${1:0:2} + 0x${1:2:2}))
  for ((i = 0; i < ${#bytes}; i += 2)); do sum=$((sum + 0x${bytes:i:2})); done
  printf ':%02X%s00%s%02X\n' "$n" "$1" "$bytes" $(((256 - sum % 256) % 256))
}

# The files the dialogs choose.
#   boot.img: at 0100h it reads keys through the console input call and stores them from 0200h on:
#     LD HL,0200h / loop: PUSH HL / LD C,1 / CALL 0005h / POP HL / LD (HL),A / INC HL / JR loop
boot_disk "$work/boot.img" '\x21\x00\x02\xE5\x0E\x01\xCD\x05\x00\xE1\x77\x23\x18\xF5'
#   prog.hex: LD HL,7000h / LD (HL),0A5h / INC HL / LD (HL),5Ah / RET, at 0100h
{
  hex_record 0100 21007036A523365AC9
  echo ":00000001FF"
} >"$work/prog.hex"
boot_disk "$work/other.img" ''

dialog_rounds() {
  for round in 1 2 3; do
    echo "dialog round $round"
    # Each action: a message, open and cancel; a message, open and choose.
    message
    file_dialog "Save B: as" "" picture_menu 3
    message
    file_dialog "Save B: as" "$work/saved-b-$round.img" picture_menu 3
    message
    file_dialog "Save C: as" "" picture_menu 4
    message
    file_dialog "Save C: as" "$work/saved-c-$round.img" picture_menu 4
    message
    file_dialog "New blank disk" "" picture_menu 5
    message
    file_dialog "New blank disk" "$work/blank-$round.img" picture_menu 5
    sleep 0.4
    xdotool key Down Return  # the drive menu: B:
    sleep 0.3
    message
    file_dialog "Insert disk into C:" "" picture_menu 2
    message
    file_dialog "Insert disk into C:" "$work/other.img" picture_menu 2
    message
    file_dialog "Send file to serial line" "" menu_bar m s
    message
    file_dialog "Send file to serial line" "$work/prog.hex" menu_bar m s
    message
    file_dialog "Insert disk into B:" "" picture_menu 1
    message
    file_dialog "Insert disk into B:" "$work/boot.img" picture_menu 1
  done
  for round in 1 2 3; do
    for f in saved-b saved-c blank; do
      [ "$(stat -c %s "$work/$f-$round.img" 2>/dev/null)" = 737280 ] || fail "no $f-$round.img"
    done
  done
  ls "$work/pictures" | grep -q '^tarvel-.*\.png$' || fail "no screenshot"
  echo "dialogs: 36 opened, 18 cancelled, 18 chose a file; tarvel alive"
}

if [ "$mode" = valgrind ]; then
  xvfb_session_tarvel "$exe" valgrind --tool=memcheck --leak-check=no --log-file="$work/valgrind.log"
  focus "$wid"
  xdotool key Pause  # the machine rests, so that the window gets what valgrind's one thread can give
  sleep 1
  dialog_rounds
  menu_bar f q  # nothing was written: Quit ends the process without a question
  status=0
  wait "$tarvel_pid" || status=$?
  tarvel_pid=
  cp "$work/valgrind.log" "$out/valgrind.log"
  grep -E '^==[0-9]+== (ERROR SUMMARY|Invalid (read|write))' "$work/valgrind.log" | sort | uniq -c
  if grep -qE 'Invalid (read|write)' "$work/valgrind.log"; then
    grep -A 25 -E 'Invalid (read|write)' "$work/valgrind.log" | head -n 80
    fail "valgrind saw invalid reads or writes"
  fi
  [ "$status" -eq 0 ] || fail "exit status $status under valgrind"
  echo "PASS"
  exit 0
fi

xvfb_session_tarvel "$exe"
sleep 2  # the system boots and draws the CP/M prompt
import -window "$wid" "$out/before.png"
geometry=$(identify -format '%wx%h' "$out/before.png")
menu=$((${geometry#*x} - 600))  # the menu bar's height: 600x600 below it
echo "window $wid, screenshot $geometry, menu bar $menu"
[ "${geometry%x*}" = 600 ] && [ "$menu" -gt 10 ] && [ "$menu" -lt 60 ] || fail "unexpected window size $geometry"
screen="512x480+44+$((70 + menu))"  # only the machine's screen: the status line changes by itself
colours=$(convert "$out/before.png" -crop "$screen" +repage -format '%k' info:)
[ "$colours" -gt 1 ] || fail "the screen area is blank"

type_keys "HELLO"
convert "$out/before.png" -crop "$screen" +repage "$out/before-screen.png"
for _ in $(seq 1 10); do
  sleep 0.5
  import -window "$wid" "$out/after.png"
  convert "$out/after.png" -crop "$screen" +repage "$out/after-screen.png"
  changed=$(compare -metric AE "$out/before-screen.png" "$out/after-screen.png" null: 2>&1 || true)
  [ "${changed%%.*}" -gt 0 ] && break
done
echo "pixels changed by typing: $changed"
[ "${changed%%.*}" -gt 0 ] || fail "typing changed nothing on the screen"
xdotool key --window "$wid" ctrl+x  # the CP/M line input drops the line typed so far

dialog_rounds
import -window "$wid" "$out/inserted.png"

# Boot boot.img from the monitor (the CCP's MON) and type a line at 1 ms a key: the program must receive
# every key, in order.
type_keys "MON"
enter
sleep 1
type_keys "B"
enter
sleep 1
line="Typing at one key a millisecond loses nothing 0123456789 ABCDE"
[ ${#line} -eq 62 ] || fail "the test line is ${#line} characters, not 62"
type_keys "$line" 1
expect_memory 512 "$(hex_of "$line")" || fail "the program did not receive the line as typed"
import -window "$wid" "$out/typed-fast.png"
echo "typed fast: received whole"

# Power off and on (nothing written, nothing asked), the HEX file through the menu, then at the monitor
# L loads the start-up text waiting in the line, L again loads ours, and G runs it.
menu_bar m o
sleep 2
file_dialog "Send file to serial line" "$work/prog.hex" menu_bar m s
type_keys "MON"
enter
sleep 1
for command in L L "G 100"; do
  type_keys "$command"
  enter
  sleep 3
done
expect_memory 28672 A55A || fail "the program sent as Intel HEX did not run"
import -window "$wid" "$out/hex-run.png"
echo "Intel HEX through the menu: loaded and run"

# Paste 160 monitor commands (2,080 characters): each fills its 16 bytes from 4000h on.
text=
want=
for i in $(seq 0 159); do
  text+=$(printf 'F %04X 10 %02X\r' $((0x4000 + 16 * i)) "$i")
  want+=$(printf '%02X' "$i" | sed 's/.*/&&&&&&&&&&&&&&&&/')
done
printf '%s' "$text" | xclip -selection clipboard
focus "$wid"
xdotool key --window "$wid" shift+Insert
expect_memory 16384 "$want" || fail "the pasted monitor commands did not all arrive"
import -window "$wid" "$out/pasted-monitor.png"
echo "pasted ${#text} characters into the monitor: all arrived"

# A program reading lines with BDOS 10 (up to 255 characters) and storing each, with its CR, from 2000h:
#   LD HL,2000h / LD (0180h),HL / loop: LD DE,0300h / LD A,0FFh / LD (DE),A / LD C,10 / CALL 0005h /
#   LD HL,0301h / LD C,(HL) / LD B,0 / INC HL / LD DE,(0180h) / LD A,B / OR C / JR Z,+2 / LDIR /
#   LD A,0Dh / LD (DE),A / INC DE / LD (0180h),DE / JR loop
boot_disk "$work/lines.img" '\x21\x00\x20\x22\x80\x01\x11\x00\x03\x3E\xFF\x12\x0E\x0A\xCD\x05\x00\x21\x01\x03\x4E\x06\x00\x23\xED\x5B\x80\x01\x78\xB1\x28\x02\xED\xB0\x3E\x0D\x12\x13\xED\x53\x80\x01\x18\xDA'
file_dialog "Insert disk into B:" "$work/lines.img" menu_bar f b
type_keys "B"
enter
sleep 1
text=
for i in $(seq 1 20); do  # 20 lines of 100 characters: 9, then 90, then CR
  text+=$(printf 'Line %02d: %-90.90s\r' "$i" "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs")
done
[ ${#text} -ge 2000 ] || fail "the pasted text is only ${#text} characters"
printf '%s' "$text" | xclip -selection clipboard
focus "$wid"
xdotool key --window "$wid" shift+Insert
expect_memory 8192 "$(hex_of "$text")" || fail "the lines pasted into BDOS 10 did not all arrive"
import -window "$wid" "$out/pasted-bdos10.png"
echo "pasted ${#text} characters into BDOS 10: all arrived"

# Type-ahead: a program that computes for two seconds (3 x 65,536 rounds of 26 T-states), then reads
# keys through the console input call and stores them from 0200h; the keys are typed while it computes.
#   LD D,3 / outer: LD BC,0 / inner: DEC BC / LD A,B / OR C / JR NZ,inner / DEC D / JR NZ,outer /
#   LD HL,0200h / loop: PUSH HL / LD C,1 / CALL 0005h / POP HL / LD (HL),A / INC HL / JR loop
boot_disk "$work/ahead.img" '\x16\x03\x01\x00\x00\x0B\x78\xB1\x20\xFB\x15\x20\xF5\x21\x00\x02\xE5\x0E\x01\xCD\x05\x00\xE1\x77\x23\x18\xF5'
file_dialog "Insert disk into B:" "$work/ahead.img" menu_bar f b
menu_bar m o  # Power off and on (nothing written yet: nothing asked), CP/M, then the monitor
sleep 2
type_keys "MON"
enter
sleep 1
type_keys "B"
enter
ahead="typed ahead while it computes 0123456789"
type_keys "$ahead" 10
expect_memory 512 "$(hex_of "$ahead")" || fail "the keys typed ahead did not arrive in order"
echo "typed ahead: all arrived in order"

# A disk the software wrote: the CCP saves a file onto B:.
menu_bar m o
sleep 2
type_keys "SAVE 1 B:X.COM"
enter
sleep 2
before=$(md5sum <"$work/ahead.img")
# Power off and on asks; Discard goes on and writes nothing.
menu_bar m o
question=$(window_named "Unsaved disk" 50) || fail "Power off and on did not ask about the unsaved disk"
focus "$question"
xdotool key alt+d
gone "Unsaved disk"
alive "after Discard"
[ "$(md5sum <"$work/ahead.img")" = "$before" ] || fail "Discard wrote the disk"
# Closing asks; Cancel keeps the window.
menu_bar f q
question=$(window_named "Unsaved disk" 50) || fail "closing did not ask about the unsaved disk"
focus "$question"
xdotool key Escape
gone "Unsaved disk"
sleep 0.5
alive "after Cancel"
# Closing asks again; Save writes the disk and the process ends.
menu_bar f q
question=$(window_named "Unsaved disk" 50) || fail "closing did not ask again"
focus "$question"
xdotool key alt+s
status=0
wait "$tarvel_pid" || status=$?
tarvel_pid=
[ "$status" -eq 0 ] || fail "exit status $status after Save"
[ "$(md5sum <"$work/ahead.img")" != "$before" ] || fail "Save did not write the disk"
echo "unsaved disk: Discard, Cancel and Save each did what they say"

# Nothing modified: Quit ends the process at once, and so does SIGTERM.
xvfb_session_tarvel "$exe"
sleep 1
menu_bar f q
for _ in $(seq 1 50); do kill -0 "$tarvel_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$tarvel_pid" 2>/dev/null && fail "Quit with nothing modified did not end the process"
status=0
wait "$tarvel_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Quit"
xvfb_session_tarvel "$exe"
sleep 1
kill -TERM "$tarvel_pid"
status=0
wait "$tarvel_pid" || status=$?
tarvel_pid=
echo "tarvel exit status $status"
head -n 3 "$work/tarvel.log"
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "PASS"
