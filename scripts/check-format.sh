#!/usr/bin/env bash
# Checks that every C++ source in the repository is laid out as .clang-format says; prints the files that
# are not. Fix them with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
