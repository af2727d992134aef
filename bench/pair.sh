#!/usr/bin/env bash
# Times two builds' runs of the same command as interleaved pairs on one pinned core, and prints the
# speed ratio of the second to the first (the first's time over the second's) for each pair, then the
# minimum, median and maximum. Each pair alternates which build goes first, so drift in the host's speed
# (other load, the clock) falls on both sides alike.
#   bench/pair.sh BUILD_A BUILD_B [PAIRS] [CPU] -- COMMAND [ARGS...]
#   bench/pair.sh /work/base/build/release build/release 15 3 -- bench/zexdocSpeed
# COMMAND is relative to each build folder. PAIRS defaults to 15, CPU (as taskset takes it) to 2.
set -euo pipefail

if [ $# -lt 4 ]; then
  sed -n '2,8p' "$0" >&2
  exit 2
fi
a=$1 b=$2
shift 2
pairs=15 cpu=2
if [ "$1" != "--" ]; then pairs=$1; shift; fi
if [ "$1" != "--" ]; then cpu=$1; shift; fi
[ "$1" = "--" ] || { echo "expected -- before the command" >&2; exit 2; }
shift
cmd=("$@")

run() {  # build folder: prints the run's wall seconds
  local start end
  start=$(date +%s%N)
  taskset -c "$cpu" "$1/${cmd[0]}" "${cmd[@]:1}" >/dev/null
  end=$(date +%s%N)
  echo $(( end - start ))
}

for build in "$a" "$b"; do
  [ -x "$build/${cmd[0]}" ] || { echo "no $build/${cmd[0]}" >&2; exit 2; }
  run "$build" >/dev/null  # warm the page cache and the core's clock
done

ratios=()
for ((i = 1; i <= pairs; ++i)); do
  if (( i % 2 )); then
    ta=$(run "$a"); tb=$(run "$b")
  else
    tb=$(run "$b"); ta=$(run "$a")
  fi
  r=$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.3f", x / y }')
  ratios+=("$r")
  printf 'pair %2d: %8.1f ms  %8.1f ms  ratio %s\n' "$i" "$(awk -v x="$ta" 'BEGIN{print x/1e6}')" \
    "$(awk -v x="$tb" 'BEGIN{print x/1e6}')" "$r"
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '
  { v[NR] = $1 }
  END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "ratio B/A over %d pairs: min %.3f, median %.3f, max %.3f\n", NR, v[1], m, v[NR]
  }'
