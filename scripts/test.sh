#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test; exits with
# ctest's code.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset ci
cmake --build --preset ci
set +e
ctest --preset ci -j"$(nproc)"
code=$?
set -e
exit "$code"
