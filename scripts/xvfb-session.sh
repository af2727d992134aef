# Sourced by the scripts that drive the real tarvel window (tests/app/gui_e2e.sh, scripts/measure-cpu.sh):
# a work folder with our ROMs and a quiet tarvel.yml, a display of our own, and tarvel started on it.
# The window's remembered settings (zoom, full screen, recent images) live in the work folder too, so
# every session starts from the defaults and the user's own are never touched.
#   xvfb_session_start RUN_FOLDER [PORT]   sets work and DISPLAY; with PORT the remote debugger listens there
#   xvfb_session_tarvel EXE [WRAPPER...]   sets tarvel_pid and wid (the main window), or ends the script;
#                                   a wrapper (valgrind ...) runs the executable, and is waited for longer
# Everything it started is ended, and the work folder removed, when the sourcing script exits.

work=
xvfb_pid=
tarvel_pid=
wid=

xvfb_session_cleanup() {
  if [ -n "$tarvel_pid" ] && kill "$tarvel_pid" 2>/dev/null; then
    # It keeps its settings on the way out: let it finish before its folder goes.
    for _ in $(seq 1 50); do
      kill -0 "$tarvel_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$work" ] && rm -rf "$work"
}
trap xvfb_session_cleanup EXIT

xvfb_session_start() {
  local run=$1 port=${2:-}
  work=$(mktemp -d)
  cp -r "$run/rom" "$work/rom"
  cat >"$work/tarvel.yml" <<YML
monitorFile: rom/MON_v5.bin
cpmFile: rom/CPM_v5.bin
debugger:
  enabled: $([ -n "$port" ] && echo true || echo false)
  host: localhost
  port: ${port:-10000}
YML
  export XDG_CONFIG_HOME="$work/config"
  # Screenshots (F12) go to the work folder's pictures, never the user's.
  mkdir -p "$work/config" "$work/pictures"
  echo "XDG_PICTURES_DIR=\"$work/pictures\"" >"$work/config/user-dirs.dirs"
  # Xvfb picks a free display number and tells it on the given descriptor.
  exec 5<> <(:)
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local display
  read -r -t 20 display <&5 || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$display"
  unset QT_QPA_PLATFORM
}

xvfb_session_tarvel() {
  local exe=$1
  shift
  local tries=100
  [ $# -gt 0 ] && tries=1200
  (cd "$work" && exec "$@" "$exe") >"$work/tarvel.log" 2>&1 &
  tarvel_pid=$!
  for _ in $(seq 1 "$tries"); do
    wid=$(xdotool search --name "Океан 240.2" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && return 0
    kill -0 "$tarvel_pid" 2>/dev/null || { echo "tarvel ended early"; cat "$work/tarvel.log"; exit 1; }
    sleep 0.1
  done
  echo "no window"
  cat "$work/tarvel.log"
  exit 1
}
