#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test, then says how
# many tests were skipped and which (scripts/run_suite.sh); exits with ctest's code.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh
cmake --preset ci
cmake --build --preset ci
exec bash scripts/run_suite.sh ci
