#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests, the fuzzers, the GUI end-to-end test and the
# package (icon rendering, desktop-file and AppStream validators, dpkg-shlibdeps, lintian, man for the
# manual pages, the scripting example's python3, objcopy for the Intel HEX that the serial-line tests
# send) need.
# Safe to run again: packages already present are left alone, and apt is only asked when one is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config git clang-format
  libfmt-dev libyaml-cpp-dev nlohmann-json3-dev libre2-dev libasio-dev
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  pasmo cpmtools binutils
  clang-16 libclang-rt-16-dev
  xvfb xdotool xclip imagemagick x11-utils netcat-openbsd valgrind
  librsvg2-bin desktop-file-utils appstream dpkg-dev file python3 lintian man-db
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
