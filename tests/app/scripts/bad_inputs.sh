#!/usr/bin/env bash
# The swell executable against bad input from outside: each case must end with its exit code
# and a message that says what was wrong, never hang and never lose a file.
#
#   bad_inputs.sh SWELL WORKDIR ASSETS
set -uo pipefail

swell=$1
work=$2
source_assets=$3
rm -rf "$work"
mkdir -p "$work"
failures=0

# expect CODE TEXT -- ARGS...: runs swell headless with ARGS (stdout to $out, default a file)
# and checks the exit code and that stderr holds TEXT.
out=$work/stdout.txt
expect() {
    local code=$1 text=$2
    shift 3
    local got=0
    "$swell" --headless --data-dir "$work/data" "$@" >"$out" 2>"$work/stderr.txt" || got=$?
    local name="swell $*"
    if [[ "$code" == nonzero && $got -eq 0 ]] || [[ "$code" != nonzero && $got -ne $code ]]; then
        echo "FAIL: $name exited $got, expected $code" >&2
        sed 's/^/    /' "$work/stderr.txt" >&2
        failures=$((failures + 1))
    elif [[ -n "$text" ]] && ! grep -qF -- "$text" "$work/stderr.txt"; then
        echo "FAIL: $name: stderr lacks \"$text\"" >&2
        sed 's/^/    /' "$work/stderr.txt" >&2
        failures=$((failures + 1))
    else
        echo "ok: $name -> $got"
    fi
}

seconds="must be a number of seconds, 0 or more"
expect 2 "$seconds" -- --max-seconds nan
expect 2 "$seconds" -- --max-seconds inf
expect 2 "$seconds" -- --max-seconds -1

mkdir -p "$work/folder"
expect 2 "is a directory" -- --input "$work/folder"
expect 2 "is not a regular file" -- --input /dev/zero
truncate -s 1G "$work/huge-input.txt"
expect 2 "more than the" -- --input "$work/huge-input.txt"

out=/dev/full
expect nonzero "could not be written" -- --max-seconds 0.1 --report -
out=$work/stdout.txt

# Frame times that would stop game time: refused with the file and line, before any frame.
for dt in 0 1e-40 1e-50 1e-7 -0.01; do
    printf '0 frame %s\n5 end\n' "$dt" >"$work/still.txt"
    expect 2 "still.txt:1: \"frame\" needs a frame time from 0.0001" -- --input "$work/still.txt"
done

# Report and recording paths that are not plain files: written through or refused, never
# replaced by a regular file.
kind() { stat -c %F "$1"; }
if mknod "$work/null-device" c 1 3 2>/dev/null; then
    expect 0 "" -- --max-seconds 0.1 --report "$work/null-device" --record "$work/null-device"
    [[ $(kind "$work/null-device") == "character special file" ]] ||
        { echo "FAIL: the device node was replaced" >&2; failures=$((failures + 1)); }
    mknod "$work/full-device" c 1 7
    expect 1 "No space left on device" -- --max-seconds 0.1 --report "$work/full-device"
    [[ $(kind "$work/full-device") == "character special file" ]] ||
        { echo "FAIL: the full device was replaced" >&2; failures=$((failures + 1)); }
fi
mkfifo "$work/pipe"
expect 1 "a pipe that nobody reads" -- --max-seconds 0.1 --report "$work/pipe"
[[ $(kind "$work/pipe") == fifo ]] || { echo "FAIL: the pipe was replaced" >&2; failures=$((failures + 1)); }
echo old >"$work/real-report.json"
ln -s real-report.json "$work/link-report.json"
expect 0 "" -- --max-seconds 0.1 --report "$work/link-report.json"
[[ -L "$work/link-report.json" ]] && grep -q '"races"' "$work/real-report.json" ||
    { echo "FAIL: the link was not followed, or replaced" >&2; failures=$((failures + 1)); }
# Standard output by name: a pipe gets the report; a file under `>>` is appended to in place.
"$swell" --headless --data-dir "$work/data" --max-seconds 0.1 --report /dev/stdout 2>/dev/null |
    grep -q '"races"' || { echo "FAIL: --report /dev/stdout into a pipe" >&2; failures=$((failures + 1)); }
echo "earlier line" >"$work/appended.txt"
"$swell" --headless --data-dir "$work/data" --max-seconds 0.1 --report /dev/stdout \
    >>"$work/appended.txt" 2>/dev/null
[[ $(head -n 1 "$work/appended.txt") == "earlier line" ]] && grep -q '"races"' "$work/appended.txt" ||
    { echo "FAIL: --report /dev/stdout under >> did not append" >&2; failures=$((failures + 1)); }
ln "$work/real-report.json" "$work/hard-report.json"
expect 1 "has 2 hard links" -- --max-seconds 0.1 --report "$work/hard-report.json"
rm "$work/hard-report.json"

# A 6 GB sparse settings file: set aside unread (a warning), and the run goes on.
mkdir -p "$work/data"
truncate -s 6G "$work/data/settings.json"
expect 0 "more than the" -- --max-seconds 0.1
kept=("$work"/data/settings.json.bad-*)
if [[ ! -f "${kept[0]}" || $(stat -c %s "${kept[0]}") -ne $((6 << 30)) ]]; then
    echo "FAIL: the huge settings file was not kept aside whole" >&2
    failures=$((failures + 1))
fi

# The stage scene removed: one error naming it and a non-zero exit, at once, instead of racing
# into the void for ever.
assets=$work/assets
mkdir -p "$assets/scenes"
for entry in "$source_assets"/*; do
    [[ $(basename "$entry") == scenes ]] || ln -s "$entry" "$assets/"
done
cp "$source_assets/scenes/main.json" "$assets/scenes/"
export SWELL_ASSETS=$assets
expect 1 'scene "level-1" not found' -- --autoplay --races 2
if [[ $(grep -c '^\[error\]' "$work/stderr.txt") -ne 1 ]]; then
    echo "FAIL: a missing stage should be one error, not:" >&2
    cat "$work/stderr.txt" >&2
    failures=$((failures + 1))
fi
unset SWELL_ASSETS

if [[ $failures -gt 0 ]]; then
    echo "$failures case(s) failed" >&2
    exit 1
fi
echo "PASS"
