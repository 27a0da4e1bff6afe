#!/usr/bin/env bash
# Runs the test suite of one CTest preset and says how many tests were skipped, by name, so
# that a machine without a display cannot pass by skipping the drawing tests unnoticed.
#   scripts/run_suite.sh PRESET [CTEST ARGS...]
# Exits with ctest's code.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset=$1
shift
log=build/$preset/ctest-output.txt
mkdir -p "build/$preset"
ctest --preset "$preset" -j"$(nproc)" "$@" 2>&1 | tee "$log"
code=${PIPESTATUS[0]}
# CTest lists them under "The following tests did not run:" as "N - NAME (Skipped)".
mapfile -t skipped < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log")
echo "== $preset: ${#skipped[@]} test(s) skipped"
for name in "${skipped[@]}"; do echo "   skipped: $name"; done
exit "$code"
