#!/usr/bin/env bash
# Rebuilds every scene from its source (the main scene's script, the course files) into a copy
# of the assets and fails on any byte that differs from the committed files.
set -euo pipefail
swell="$1"
work="$2"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
rm -rf "$work"
mkdir -p "$work"
cp -r "$repo/assets" "$work/assets"
python3 "$repo/tools/make_scenes.py" --out "$work/assets/scenes" main RobotRacer > /dev/null
python3 "$repo/tools/make_courses.py" --courses "$repo/assets/courses" --out "$work/assets" \
    --swell "$swell" > /dev/null
status=0
for f in "$repo"/assets/scenes/*.json "$repo"/assets/prefabs/Water*.json \
         "$repo"/assets/prefabs/RobotRacer.json \
         "$repo"/assets/meshes/water_*.json; do
    rel="${f#"$repo"/}"
    if ! cmp -s "$f" "$work/$rel"; then
        echo "$rel differs from what its source builds:" >&2
        diff -u "$f" "$work/$rel" | head -40 >&2 || true
        status=1
    fi
done
for f in "$work"/assets/scenes/*.json; do
    rel="${f#"$work"/}"
    [[ -f "$repo/$rel" ]] || { echo "$rel is built but not committed" >&2; status=1; }
done
exit $status
