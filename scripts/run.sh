#!/usr/bin/env bash
# Installs the dependencies, builds the emulator and starts it in the ready run folder (build/release/run),
# which holds tarvel, its default tarvel.yml and our own ROM images.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "${TARVEL_JOBS:-$(nproc)}" --target tarvel
cd build/release/run
exec ./tarvel
