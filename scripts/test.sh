#!/usr/bin/env bash
# Builds and runs every test through the presets of CMakePresets.json: the release build (all tests, the
# instruction exerciser and the GUI tests included) and the .deb made from it, then the non-GUI tests
# again under AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer, and finally the
# fuzz targets, each over a few hundred inputs.
#   scripts/test.sh                  everything
#   TARVEL_QUICK=1 scripts/test.sh   the release build and its package only
#   TARVEL_WERROR=OFF scripts/test.sh   warnings are not errors (they are by default here, as in CI)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=${TARVEL_JOBS:-$(nproc)}
werror=${TARVEL_WERROR:-ON}
passed=0
failed=0
status=0

run_ctest() {  # preset
  local log
  log=$(mktemp)
  set +e
  ctest --preset "$1" -j "$jobs" 2>&1 | tee "$log"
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

configure_build() {  # preset
  cmake --preset "$1" -DTARVEL_WERROR="$werror" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

check() {  # name, command...: one pass or one failure in the totals
  local name=$1; shift
  if "$@"; then
    echo "$name: ok"
    passed=$((passed + 1))
  else
    echo "$name: FAILED"
    failed=$((failed + 1))
    status=1
  fi
}

echo "== formatting"
if bash scripts/check-format.sh; then
  echo "formatting ok"
else
  echo "formatting: the files above differ from .clang-format"
  failed=$((failed + 1))
  status=1
fi

echo "== release build"
configure_build release
run_ctest release

echo "== package"
check package bash packaging/check-deb.sh build/release

if [ -z "${TARVEL_QUICK:-}" ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  configure_build asan-ubsan
  run_ctest asan-ubsan

  echo "== ThreadSanitizer"
  configure_build tsan
  run_ctest tsan

  echo "== fuzz targets"
  configure_build fuzz
  run_ctest fuzz
fi

echo "tests: ${passed} passed, ${failed} failed"
exit $status
