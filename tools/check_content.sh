#!/usr/bin/env bash
# Checks the game content: the static checks of check_content.py against the types the game
# registers (swell --dump-types), then loads every scene through the game itself
# (swell --dump-scene), which applies the real loader's type and reference checks.
set -euo pipefail

usage() {
    cat <<'TXT'
usage: tools/check_content.sh [--no-build] [--build-dir DIR] [SCENE ...]

  Builds the swell executable (in build/content unless --build-dir says otherwise),
  runs tools/check_content.py over assets/ with the schema from `swell --dump-types`,
  then `swell --dump-scene NAME` for each scene (default: every assets/scenes/*.json). Exit status is non-zero on the
  first failure. --no-build uses an already built swell.
TXT
}

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$repo/build/content"
do_build=1
scenes=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h|--help) usage; exit 0 ;;
        --no-build) do_build=0 ;;
        --build-dir) build="$2"; shift ;;
        -*) echo "unknown option $1" >&2; usage >&2; exit 2 ;;
        *) scenes+=("$1") ;;
    esac
    shift
done
if [[ ${#scenes[@]} -eq 0 ]]; then
    for f in "$repo"/assets/scenes/*.json; do scenes+=("$(basename "$f" .json)"); done
fi

if [[ $do_build -eq 1 ]]; then
    echo "== building swell in $build"
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSWELL_WERROR=ON \
        > "$build.cmake.log" 2>&1 || { cat "$build.cmake.log"; exit 1; }
    cmake --build "$build" --target swell
fi
swell="$build/swell"
[[ -x "$swell" ]] || swell="$build/app/swell"
[[ -x "$swell" ]] || { echo "no swell executable under $build" >&2; exit 1; }

echo "== static checks"
python3 "$repo/tools/check_content.py" --assets "$repo/assets" --swell "$swell"

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for s in "${scenes[@]}"; do
    echo "== swell --dump-scene $s"
    out="$data/$s.txt"
    if ! "$swell" --headless --data-dir "$data" --dump-scene "$s" > "$out" 2>&1; then
        cat "$out"
        echo "scene $s failed to load" >&2
        exit 1
    fi
    echo "$(grep -c '^ *- ' "$out" || true) objects"
done
echo "content ok"
