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
  # Xvfb picks a free display number and tells it on the given descriptor. It stays as it is when its
  # last client leaves (every short xdotool connection before tarvel's would reset it otherwise). A
  # server that is gone, or that no client reaches, by the time it has told is started again.
  local display try
  for try in 1 2 3; do
    exec 5<> <(:)
    Xvfb -displayfd 5 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if read -r -t 60 display <&5 && kill -0 "$xvfb_pid" 2>/dev/null && DISPLAY=":$display" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY=":$display"
      unset QT_QPA_PLATFORM
      return 0
    fi
    echo "Xvfb did not start (try $try, display ${display:-none}):"
    cat "$work/xvfb.log"
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  exit 1
}

xvfb_session_tarvel() {
  local exe=$1
  shift
  local tries=600
  [ $# -gt 0 ] && tries=3000
  (cd "$work" && exec "$@" "$exe") >"$work/tarvel.log" 2>&1 &
  tarvel_pid=$!
  for _ in $(seq 1 "$tries"); do
    wid=$(xdotool search --name "Океан 240.2" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && return 0
    if ! kill -0 "$tarvel_pid" 2>/dev/null; then
      echo "tarvel ended early"
      cat "$work/tarvel.log"
      echo "Xvfb on $DISPLAY: $(kill -0 "$xvfb_pid" 2>/dev/null && echo running || echo gone)"
      cat "$work/xvfb.log"
      exit 1
    fi
    sleep 0.1
  done
  echo "no window"
  cat "$work/tarvel.log"
  exit 1
}
