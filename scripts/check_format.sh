#!/usr/bin/env bash
# Fails when a C++ file does not match .clang-format, naming each such file and the command
# that fixes them. Checks the tree it lives in, or the folder given (for its own test).
#   scripts/check_format.sh [ROOT]
# Exits 77 (skipped) when clang-format is not installed.
set -uo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)}
cd "$root" || exit 2

# The tree was formatted with version 14; another version may wrap lines differently.
tool=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z "$tool" ]]; then
    echo "SKIP: clang-format is not installed (scripts/setup.sh installs it)"
    exit 77
fi

# Tracked and new files alike, without build folders; a copy without git is walked instead.
if [[ "$(git rev-parse --show-toplevel 2>/dev/null)" == "$(pwd -P)" ]]; then
    mapfile -t files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc' |
        while read -r f; do [[ -f $f ]] && echo "$f"; done)
else
    mapfile -t files < <(find . -path ./build -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print | sed 's|^\./||')
fi

# Batches of files, several batches at once; each file that differs is named in the tool's
# "FILE:LINE:COL: error: code should be clang-formatted" lines.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
    xargs -0 -r -P "$(nproc)" -n 32 "$tool" --dry-run --Werror 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)

if [[ ${#bad[@]} -gt 0 ]]; then
    echo "${#bad[@]} of ${#files[@]} C++ files do not match .clang-format:"
    printf '  %s\n' "${bad[@]}"
    echo "Fix them with:"
    echo "  clang-format -i ${bad[*]}"
    exit 1
fi
echo "all ${#files[@]} C++ files match .clang-format"
