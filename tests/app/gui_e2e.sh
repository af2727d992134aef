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
# Each step waits for what it needs to see (a window shown or gone, a menu open, a file name field
# holding the path typed, memory holding its bytes, the machine's own time), never for a fixed time, so
# that a slow or loaded host only makes it slower.
# Usage: gui_e2e.sh <tarvel executable> <run folder with rom/> <output folder for the screenshots> [valgrind]
set -euo pipefail
exe=$(realpath "$1")
run=$(realpath "$2")
out=$3
mode=${4:-full}
tools=(Xvfb xdotool xwininfo xdpyinfo import compare convert xclip)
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
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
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
# The waits poll; their limits only bound a failure. A key is pressed again only after this many seconds
# without an answer: more under valgrind, where a dialog takes seconds to answer the first.
patience=10
[ "$mode" = valgrind ] && patience=30
# Runs a command every 0.1 s until it succeeds, for up to $1 seconds.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
closed() { ! viewable "$1"; }
focus() {  # a window that may not be mapped yet (valgrind is slow to get there)
  for _ in $(seq 1 600); do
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
# Presses a key on a dialog until its window closes: a key that went astray while the dialog settled is
# pressed again only once the dialog has had its time to answer it, and only while the dialog is there.
press_until_closed() {
  local dialog=$1 key=$2
  for _ in 1 2 3; do
    viewable "$dialog" || return 0
    xdotool windowfocus --sync "$dialog" 2>/dev/null || continue
    xdotool key "$key"
    wait_until "$patience" closed "$dialog" && return 0
    echo "the window $dialog is still open after $key: pressing it again"
  done
  return 0  # the caller's check says what stayed
}
# tarvel's mapped override-redirect windows: its menus, and the completions under a file name field.
popups() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$tarvel_pid" 2>/dev/null); do
    xwininfo -id "$id" -stats 2>/dev/null | grep -q 'Override Redirect State: yes' && echo "$id"
  done
  return 0
}
popup_shown() { [ -n "$(popups)" ]; }
no_popup() { [ -z "$(popups)" ]; }
# Opens a menu with the command that follows, from a window with no menu open, and waits for it to show.
open_menu() {
  wait_until 30 no_popup || fail "a menu stayed open before $*"
  "$@"
  wait_until 60 popup_shown || fail "no menu after $*"
}
# What a remote command answers, and memory as upper-case hexadecimal.
# The connection is read until the server closes it after "quit".
zrcp() {
  timeout 10 bash -c 'exec 3<>"/dev/tcp/127.0.0.1/$0" && printf "%s\nquit\n" "$1" >&3 && cat <&3' "$port" "$1" |
    tr -d '\r' || true
}
memory() { zrcp "read-memory $1 $2" | grep -oE "[0-9A-F]{$(($2 * 2))}" | head -n 1 || true; }
hex_of() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n' | tr 'a-f' 'A-F'; }
# Waits up to 60 s for memory at $1 to hold the hexadecimal $2, then says where it first differs and
# what it holds there.
expect_memory() {
  local got= i
  for _ in $(seq 1 300); do
    got=$(memory "$1" $((${#2} / 2)))
    [ "$got" = "$2" ] && return 0
    sleep 0.2
  done
  for ((i = 0; i < ${#2}; i += 2)); do [ "${got:i:2}" = "${2:i:2}" ] || break; done
  printf 'the first %d of %d bytes arrived; from there:\n' $((i / 2)) $((${#2} / 2))
  echo "want: ${2:i:96}"
  echo "got:  ${got:i:96}"
  return 1
}
# The machine's own time: T-states since power-on, or since the last run_for began. Waits for the machine
# to get somewhere count its time, which a loaded host stretches but never shortens.
tstates() { zrcp get-tstates-partial | grep -oE '^command> [0-9]+$' | grep -oE '[0-9]+' || true; }
machine_ran() { local t; t=$(tstates); [ -n "$t" ] && [ "$t" -ge "$1" ]; }
since_power_on() {  # milliseconds at 2.5 MHz
  wait_until 120 machine_ran $(($1 * 2500)) || fail "the machine did not run for $1 ms"
}
run_for() {  # milliseconds of the machine's time from now, once the window has passed on the keys typed
  keys_taken
  zrcp reset-tstates-partial >/dev/null
  since_power_on "$1"
}
type_keys() { focus "$wid"; xdotool type --delay "${2:-60}" --window "$wid" "$1"; }
enter() { focus "$wid"; xdotool key --window "$wid" Return; }
# A screenshot (F12), and its message over the picture.
shots() { ls "$work/pictures" | grep -c '^tarvel-.*\.png$' || true; }
more_shots() { [ "$(shots)" -gt "$1" ]; }
message() {
  local before
  before=$(shots)
  focus "$wid"
  xdotool key F12
  wait_until 60 more_shots "$before" || fail "F12 saved no screenshot"
}
# The window takes keys in order: once the screenshot of an F12 pressed after them is written, the keys
# typed before it are the machine's.
keys_taken() { message; }
picture_menu() {  # the n-th action of the picture's menu (the drive lines above are not selectable)
  open_menu xdotool mousemove --window "$wid" 300 300 click 3
  for _ in $(seq 1 "$1"); do xdotool key Down; done
  xdotool key Return
}
menu_bar() {
  focus "$wid"
  open_menu xdotool key "alt+$1"
  xdotool key "$2"
}
# The primary selection, which selecting all of a line edit's text sets.
selection() { timeout 10 xclip -o -selection primary 2>/dev/null || true; }
selection_taken() { [ -n "$(selection)" ]; }
# Types a path into a focused file dialog's name field, then reads the field back, and types it again
# over what is there until the field holds exactly the path.
fill() {
  local path=$1 got= try
  for try in 1 2 3; do
    [ "$try" = 1 ] || xdotool key ctrl+a
    xdotool type --delay 5 "$path"
    xclip -selection primary -i /dev/null 2>/dev/null  # ours, empty, until the field takes it
    xdotool key ctrl+a
    if wait_until "$patience" selection_taken; then
      got=$(selection)
      [ "$got" = "$path" ] && return 0
    fi
    echo "the file name field holds \"$got\", not \"$path\": typing it again"
  done
  fail "the file name field never held $path"
}
# Opens a file dialog with the command that follows, then cancels it (empty path) or chooses the path.
file_dialog() {
  local title=$1 path=$2 dialog
  shift 2
  "$@"
  dialog=$(window_named "$title" 600) || fail "no dialog \"$title\""
  focus "$dialog"
  if [ -z "$path" ]; then
    press_until_closed "$dialog" Escape
  else
    fill "$path"
    press_until_closed "$dialog" Return
  fi
  gone "$title"
  alive "after the dialog \"$title\""
}
# Power off and on through the menu; waits until the machine has restarted and run for $1 ms. A byte
# pattern written into memory beforehand is gone once it has.
power_cycle() {
  zrcp "write-memory-raw 32512 C35AA53C" >/dev/null
  [ "$(memory 32512 4)" = C35AA53C ] || fail "could not mark memory before Power off and on"
  menu_bar m o
  wait_until 60 power_cycled || fail "Power off and on did not restart the machine"
  since_power_on "$1"
}
power_cycled() { local m; m=$(memory 32512 4); [ -n "$m" ] && [ "$m" != C35AA53C ]; }
loading() { local m; m=$(memory 256 4); [ -n "$m" ] && [ "$m" != C35AA53C ]; }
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
    wait_until 60 popup_shown || fail "no drive menu after \"New blank disk\""
    xdotool key Down Return  # the drive menu: B:
    wait_until 60 no_popup || fail "the drive menu stayed"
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
  xvfb_session_tarvel "$exe" valgrind --tool=memcheck --leak-check=no --undef-value-errors=no --error-limit=no \
    --log-file="$work/valgrind.log"
  focus "$wid"
  xdotool key Pause  # the machine rests, so that the window gets what valgrind's one thread can give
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
since_power_on 1000  # the system boots and draws the CP/M prompt (in a quarter of that)
focus "$wid"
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
for _ in $(seq 1 60); do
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
run_for 1000  # the monitor starts
type_keys "B"
enter
expect_memory 256 210002E50E01CD0500E1772318F5 || fail "boot.img's program did not start"
line="Typing at one key a millisecond loses nothing 0123456789 ABCDE"
[ ${#line} -eq 62 ] || fail "the test line is ${#line} characters, not 62"
type_keys "$line" 1
expect_memory 512 "$(hex_of "$line")" || fail "the program did not receive the line as typed"
import -window "$wid" "$out/typed-fast.png"
echo "typed fast: received whole"

# Power off and on (nothing written, nothing asked), the HEX file through the menu, then at the monitor
# L loads the start-up text waiting in the line, L again loads ours, and G runs it.
power_cycle 1000
file_dialog "Send file to serial line" "$work/prog.hex" menu_bar m s
type_keys "MON"
enter
run_for 1000
# A key ends a load: the next L waits until the first has begun (its first record lands at 0100h over
# our mark) and has had three times the third of a second it takes.
zrcp "write-memory-raw 256 C35AA53C" >/dev/null
type_keys "L"
enter
wait_until 60 loading || fail "L did not load the start-up text"
run_for 1000
type_keys "L"
enter
expect_memory 256 21007036A523365AC9 || fail "the Intel HEX sent through the menu did not load"
run_for 500  # its end record, and the monitor's prompt
type_keys "G 100"
enter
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
expect_memory 256 2100202280011100033EFF12 || fail "lines.img's program did not start"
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
power_cycle 1000  # nothing written yet: nothing asked; CP/M, then the monitor
type_keys "MON"
enter
run_for 1000
type_keys "B"
enter
ahead="typed ahead while it computes 0123456789"
type_keys "$ahead" 10
expect_memory 512 "$(hex_of "$ahead")" || fail "the keys typed ahead did not arrive in order"
echo "typed ahead: all arrived in order"

# A disk the software wrote: the CCP saves a file onto B:.
power_cycle 1000
type_keys "SAVE 1 B:X.COM"
enter
run_for 2000
before=$(md5sum <"$work/ahead.img")
# Power off and on asks; Discard goes on and writes nothing.
menu_bar m o
question=$(window_named "Unsaved disk" 600) || fail "Power off and on did not ask about the unsaved disk"
press_until_closed "$question" alt+d
gone "Unsaved disk"
alive "after Discard"
[ "$(md5sum <"$work/ahead.img")" = "$before" ] || fail "Discard wrote the disk"
# Closing asks; Cancel keeps the window.
menu_bar f q
question=$(window_named "Unsaved disk" 600) || fail "closing did not ask about the unsaved disk"
press_until_closed "$question" Escape
gone "Unsaved disk"
sleep 0.5
alive "after Cancel"
# Closing asks again; Save writes the disk and the process ends.
menu_bar f q
question=$(window_named "Unsaved disk" 600) || fail "closing did not ask again"
press_until_closed "$question" alt+s
status=0
wait "$tarvel_pid" || status=$?
tarvel_pid=
[ "$status" -eq 0 ] || fail "exit status $status after Save"
[ "$(md5sum <"$work/ahead.img")" != "$before" ] || fail "Save did not write the disk"
echo "unsaved disk: Discard, Cancel and Save each did what they say"

# Nothing modified: Quit ends the process at once, and so does SIGTERM.
xvfb_session_tarvel "$exe"
menu_bar f q
for _ in $(seq 1 300); do kill -0 "$tarvel_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$tarvel_pid" 2>/dev/null && fail "Quit with nothing modified did not end the process"
status=0
wait "$tarvel_pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Quit"
xvfb_session_tarvel "$exe"
wait_until 60 viewable "$wid" || fail "the window did not show"  # shown after the handler is set
kill -TERM "$tarvel_pid"
status=0
wait "$tarvel_pid" || status=$?
tarvel_pid=
echo "tarvel exit status $status"
head -n 3 "$work/tarvel.log"
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "PASS"
