#!/usr/bin/env bash
# Makes the .deb from a release build and checks it as a user gets it: lintian finds no error in it, its
# file list and dependencies, the manual pages, tarvel-mkdisk making a disk that cpmtools reads back, then
# the installed launcher, started from a root the package is extracted into, with a fresh HOME and
# no display (QT_QPA_PLATFORM=offscreen). The first start lays out the user's folder. The second, after
# the remote debugger is switched on in that folder's tarvel.yml, must keep the user's files as they
# are and reach the CP/M prompt and, through the CCP's MON, our monitor's prompt, seen through the
# debugger, whose call stack labels (on in the tarvel.yml the launcher writes) show who called. Both starts end cleanly on SIGTERM.
# Usage: packaging/check-deb.sh <release build folder>     (the .deb stays in that folder)
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "check-deb: $*"
  for log in "$work"/*.log; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
(cd "$build" && cpack -G DEB >"$work/cpack.log" 2>&1) || fail "cpack failed"
deb=$build/tarvel_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no $deb"
echo "check-deb: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# lintian: no error; what else it says is shown. Its status is 2 for errors, 1 when it could not check.
lintian_status=0
lintian --fail-on error --display-info --pedantic "$deb" >"$work/lintian.log" 2>"$work/lintian.err" ||
  lintian_status=$?
[ "$lintian_status" -ne 1 ] || fail "lintian could not check the package: $(cat "$work/lintian.err")"
sed 's/^/check-deb: lintian: /' "$work/lintian.log"
errors=$(grep -c '^E: ' "$work/lintian.log" || true)
[ "$errors" -eq 0 ] || fail "lintian found $errors error(s)"
echo "check-deb: lintian: 0 errors, $(grep -c '^W: ' "$work/lintian.log" || true) warning(s)"

# The file list.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
programs=(tarvel tarvel-start tarvel-mkdisk)
expected=(
  usr/share/tarvel/rom/MON_v5.bin usr/share/tarvel/rom/CPM_v5.bin usr/share/tarvel/tarvel.yml
  usr/share/tarvel/blank.img usr/share/tarvel/utilities.img usr/share/tarvel/diskdefs
  usr/share/applications/tarvel.desktop usr/share/metainfo/org.tarvel.tarvel.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/tarvel.svg usr/share/icons/hicolor/48x48/apps/tarvel.png
  usr/share/icons/hicolor/128x128/apps/tarvel.png
  usr/share/doc/tarvel/copyright usr/share/doc/tarvel/changelog.gz
)
for p in "${programs[@]}"; do
  expected+=("usr/bin/$p" "usr/share/man/man1/$p.1.gz")
done
for f in "${expected[@]}"; do
  grep -qxF "./$f" "$work/files" || fail "the package lacks /$f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6widgets6 libyaml-cpp; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
cmp -s "$root/usr/share/tarvel/rom/MON_v5.bin" "$build/rom/MON_v5.bin" || fail "the packaged monitor is not ours"

# Every program has a manual page that man formats without a warning and whose NAME line is its own.
for p in "${programs[@]}"; do
  page=$root/usr/share/man/man1/$p.1.gz
  gzip -t "$page" || fail "$page is no gzip file"
  LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null \
    2>"$work/man.err" || fail "man cannot format $page"
  [ ! -s "$work/man.err" ] || fail "man warns about $page: $(cat "$work/man.err")"
  whatis=$(lexgrog "$page" 2>&1) || fail "no NAME line in $page: $whatis"
  [[ "$whatis" == *": \"$p - "* ]] || fail "the NAME line of $page is not for $p: $whatis"
done
echo "check-deb: ${#programs[@]} manual pages"

# tarvel-mkdisk, reached through a link and run elsewhere, finds the packaged disk definition (cpmtools
# alone knows no "tarvel" format): a disk of a folder's files, whose names and bytes cpmtools gives
# back. A file with no CP/M name fails the run and leaves the image as it was.
mkdir "$work/disk" "$work/host" "$work/back" "$work/links"
ln -s "$root/usr/bin/tarvel-mkdisk" "$work/links/mkdisk"
head -c 20000 /dev/urandom >"$work/host/prog.com"
printf 'hello\n' >"$work/host/Read.Me"
: >"$work/host/empty"
(cd "$work/disk" && "$work/links/mkdisk" "$work/host" "$work/disk.img") >"$work/mkdisk.log" 2>&1 ||
  fail "tarvel-mkdisk failed: $(cat "$work/mkdisk.log")"
[ "$(stat -c %s "$work/disk.img")" -eq 737280 ] || fail "tarvel-mkdisk made no 720 KB image"
cp "$root/usr/share/tarvel/diskdefs" "$work/back/"
listed=$(cd "$work/back" && cpmls -f tarvel "$work/disk.img" | tr '\n' ' ')
[ "$listed" = "0: empty prog.com read.me " ] || fail "cpmls lists: $listed"
(cd "$work/back" && cpmcp -f tarvel "$work/disk.img" 0:prog.com 0:read.me 0:empty .) || fail "cpmcp cannot read the disk"
cmp "$work/host/prog.com" "$work/back/prog.com" && cmp "$work/host/Read.Me" "$work/back/read.me" &&
  cmp "$work/host/empty" "$work/back/empty" || fail "the files read back differ"
sha256sum "$work/disk.img" >"$work/disk.sha"
: >"$work/host/toolongname.com"
! "$work/links/mkdisk" "$work/host" "$work/disk.img" 2>"$work/mkdisk.err" || fail "tarvel-mkdisk took toolongname.com"
grep -q 'toolongname.com is not a CP/M file name' "$work/mkdisk.err" || fail "tarvel-mkdisk said: $(cat "$work/mkdisk.err")"
sha256sum --quiet -c "$work/disk.sha" || fail "a failed tarvel-mkdisk changed the image"
echo "check-deb: tarvel-mkdisk makes a disk that cpmtools reads back"
home=$work/home
mkdir "$home"
userdir=$home/.local/share/tarvel

# Where the launcher puts the user's folder, and how it finds the installed files: its copy beside a
# stand-in tarvel that only tells where it was started, reached through a link from elsewhere.
stub=$work/stub
mkdir -p "$stub/bin" "$stub/elsewhere"
cp "$root/usr/bin/tarvel-start" "$stub/bin/"
printf '#!/bin/sh\necho "ran in $PWD"\n' >"$stub/bin/tarvel"
chmod +x "$stub/bin/tarvel"
ln -s "$root/usr/share" "$stub/share"
ln -s "$stub/bin/tarvel-start" "$stub/elsewhere/start"
while read -r xdg want; do
  out=$(env -i PATH=/usr/bin:/bin HOME="$work/stubhome" XDG_DATA_HOME="$xdg" "$stub/elsewhere/start")
  [[ "$out" == *"ran in $want" ]] || fail "XDG_DATA_HOME='$xdg': expected the folder $want, got: $out"
  [ -f "$want/tarvel.yml" ] || fail "XDG_DATA_HOME='$xdg': no $want/tarvel.yml"
done <<EOF
$work/xdg $work/xdg/tarvel
relative/data $work/stubhome/.local/share/tarvel
EOF
env -i PATH=/usr/bin:/bin HOME="$work/stubhome" "$stub/bin/tarvel-start" extra 2>/dev/null &&
  fail "the launcher took an argument"

start() {  # log name: the launcher with a fresh environment; sets pid
  env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "$root/usr/bin/tarvel-start" \
    >"$work/$1.log" 2>&1 &
  pid=$!
}
# tarvel has exec'd in place of the launcher and installed its SIGTERM handler, which it does just
# before it shows its window.
wait_started() {
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || fail "tarvel ended early"
    if [ "$(cat "/proc/$pid/comm")" = tarvel ]; then
      local mask
      mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status")
      (((0x$mask >> 14) & 1)) && return 0
    fi
    sleep 0.1
  done
  fail "tarvel did not start"
}
stop() {  # SIGTERM must end it with status 0
  kill -TERM "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "tarvel ended with status $status on SIGTERM"
}

# First start: the user's folder appears with the configuration, a blank disk and the utilities disk,
# which drive C: loads without an error.
start first
wait_started
stop
for f in tarvel.yml floppyB.img utilities.img; do
  [ -f "$userdir/$f" ] || fail "the first start made no $userdir/$f"
done
cmp -s "$userdir/floppyB.img" "$root/usr/share/tarvel/blank.img" || fail "floppyB.img is not the blank disk"
cmp -s "$userdir/utilities.img" "$build/rom/utils/utilities.img" || fail "utilities.img is not the utilities disk"
grep -q 'Load Floppy content from file utilities.img' "$work/first.log" || fail "drive C: did not load the utilities disk"
grep -qxF "monitorFile: '$(realpath "$root")/usr/share/tarvel/rom/MON_v5.bin'" "$userdir/tarvel.yml" ||
  fail "tarvel.yml does not name the installed monitor: $(cat "$userdir/tarvel.yml")"
grep -q '^Starting Zodav-240.2 emulator ' "$work/first.log" || fail "no banner"
! grep -q '\[[PFE]\]' "$work/first.log" || fail "the first start logged an error"

# The user's own changes: the debugger on a free port, and something on disk B.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s/^  enabled: false /  enabled: true /; s/^  port: 10000$/  port: $port/" "$userdir/tarvel.yml"
printf 'saved by the user' | dd of="$userdir/floppyB.img" conv=notrunc status=none
sha256sum "$userdir"/* >"$work/user.sha"

start second
wait_started
sym() {  # the address of a label of our monitor, as 0EAF8h
  awk -v l="$1" '$1 == l { sub(/H$/, "h", $3); print $3 }' "$build/rom/MON_v5.bin.sym"
}
conin=$(sym CI1)
getline=$(sym GL_1)
mon=$(sym M_MON)
[ -n "$conin" ] && [ -n "$getline" ] && [ -n "$mon" ] || fail "no CI1, GL_1 or M_MON in $build/rom/MON_v5.bin.sym"
# With no key typed, power-on ends at the CP/M prompt: the monitor's console input (its loop at CI1)
# waits for a key, called from the system image (C000h-DFFFh) on behalf of the CCP's line input. The
# CCP's MON (its entry M_MON) then shows the monitor's own prompt, whose line input (CALL CONIN at GL_1)
# waits there in turn.
python3 - "$port" "$conin" "$getline" "$mon" <<'PY' || fail "the prompts were not reached"
import socket, sys, time

port = int(sys.argv[1])
conin, getline, mon = sys.argv[2:5]
deadline = time.monotonic() + 30
while True:
    try:
        conn = socket.create_connection(("127.0.0.1", port), timeout=30)
        break
    except OSError:
        if time.monotonic() > deadline:
            raise
        time.sleep(0.1)
received = b""

def until(text):
    """The text received before `text`, which is consumed too."""
    global received
    while text not in received:
        chunk = conn.recv(4096)
        if not chunk:
            sys.exit(f"connection closed; got {received!r}")
        received += chunk
    before, received = received.split(text, 1)
    return before.decode()

def command(line):
    conn.sendall(line.encode() + b"\n")
    return until(b"command@cpu-step> ")

def waiting_caller():
    """Runs until the console input waits for a key; gives the address its caller returns to."""
    conn.sendall(b"run\n")
    until(f"Breakpoint fired: PC={conin}\n".encode())
    until(b"command@cpu-step> ")
    # CONIN saved HL, below the return address, which a CALL pushed.
    words = command("extended-stack get 2").split()
    if words[3] != "call":
        sys.exit(f"the return address is labelled {words[3]!r}, not 'call': {words}")
    return int(words[2].rstrip("H"), 16)

until(b"command> \ncommand> ")  # the banner ends in a prompt of its own
for line in ["enter-cpu-step", "enable-breakpoints", f"set-breakpoint 1 PC={conin}", "enable-breakpoint 1"]:
    command(line)
caller = waiting_caller()
if not 0xC000 <= caller < 0xE000:
    sys.exit(f"at power-on the key is awaited for {caller:04X}h, not for the system")
print(f"check-deb: the CP/M prompt waits for a key ({caller:04X}h)")
command(f"set-register PC={int(mon.rstrip('h'), 16)}")
caller = waiting_caller()
if caller != int(getline.rstrip("h"), 16) + 3:
    sys.exit(f"after MON the key is awaited for {caller:04X}h, not for the monitor's command line")
print(f"check-deb: the monitor's prompt waits for a command ({caller:04X}h)")
conn.sendall(b"quit\n")
until(b"Sayonara baby")
PY
stop
sha256sum --quiet -c "$work/user.sha" || fail "a start changed the user's files"
echo "check-deb: the package installs, starts from $root and keeps the user's files"
