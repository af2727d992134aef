#!/usr/bin/env bash
# Builds and runs every test: the optimised build (all tests, the instruction exerciser and the GUI tests
# included), then the non-GUI tests again under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and finally checks that the fuzz targets still build.
#   scripts/test.sh            everything
#   TARVEL_QUICK=1 scripts/test.sh   the optimised build only
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=${TARVEL_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
export QT_QPA_PLATFORM=offscreen
passed=0
failed=0
status=0

run_ctest() {  # build-dir, extra ctest args...
  local dir=$1; shift
  local log
  log=$(mktemp)
  set +e
  ctest --test-dir "$dir" -j "$jobs" --timeout 1800 "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    local total nfail
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    nfail=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - nfail))
    failed=$((failed + nfail))
  elif [ "$rc" -ne 0 ]; then
    failed=$((failed + 1))
  fi
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
}

configure_build() {  # build-dir, cmake args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

echo "== formatting"
if bash scripts/check-format.sh; then
  echo "formatting ok"
else
  echo "formatting: the files above differ from .clang-format"
  failed=$((failed + 1))
  status=1
fi

echo "== optimised build"
configure_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_ctest build/release

if [ -z "${TARVEL_QUICK:-}" ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  configure_build build/asan -DCMAKE_BUILD_TYPE=Debug -DTARVEL_GUI=OFF -DTARVEL_BENCH=OFF -DTARVEL_SANITIZE=address
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build/asan -LE 'conformance|gui'

  echo "== ThreadSanitizer"
  configure_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_GUI=OFF -DTARVEL_BENCH=OFF -DTARVEL_SANITIZE=thread
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build/tsan -LE 'conformance|gui'

  echo "== fuzz targets build"
  if CXX=clang++-16 configure_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEL_FUZZ=ON \
      -DTARVEL_TESTS=OFF -DTARVEL_GUI=OFF -DTARVEL_BENCH=OFF; then
    echo "fuzz targets built"
  else
    echo "fuzz targets failed to build"
    failed=$((failed + 1))
    status=1
  fi
fi

echo "tests: ${passed} passed, ${failed} failed"
exit $status
