#!/usr/bin/env bash
# Installs the dependencies, builds the emulator and starts it in the ready run folder (build/release/run),
# which holds tarvel, its default tarvel.yml and our own ROM images. A second run rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${TARVEL_JOBS:-$(nproc)}" --target tarvel
cd build/release/run
exec ./tarvel
