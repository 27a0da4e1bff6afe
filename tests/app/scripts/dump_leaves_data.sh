#!/usr/bin/env bash
# A scene dump only reads and prints: the data directory it is pointed at stays as it was, the
# stored settings byte for byte, and no file appears or goes.
#
#   dump_leaves_data.sh SWELL WORKDIR
set -euo pipefail

swell=$1
work=$2
rm -rf "$work"
mkdir -p "$work/data"
# A player on level 3 who has dismissed the guide: the main scene's creation steps would store
# LEVEL again and the guide reads NEW.
printf '{\n  "LEVEL": 3,\n  "NEW": 0\n}\n' >"$work/data/settings.json"
cp "$work/data/settings.json" "$work/settings.before"
listing() { (cd "$work/data" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing)

for scene in main level-1; do
    if ! "$swell" --dump-scene "$scene" --data-dir "$work/data" >"$work/dump-$scene.txt" 2>&1; then
        echo "FAIL: --dump-scene $scene exited with an error" >&2
        cat "$work/dump-$scene.txt" >&2
        exit 1
    fi
    [[ -s "$work/dump-$scene.txt" ]] || { echo "FAIL: --dump-scene $scene printed nothing" >&2; exit 1; }
done

cmp "$work/settings.before" "$work/data/settings.json" ||
    { echo "FAIL: the dump changed settings.json" >&2; exit 1; }
after=$(listing)
if [[ "$before" != "$after" ]]; then
    echo "FAIL: the dump changed the data directory" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    exit 1
fi
echo "PASS"
