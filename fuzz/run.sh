#!/usr/bin/env bash
# Configures and builds the fuzz targets, then runs each for SECONDS (default 30) on a working
# copy of its seed corpus; exits non-zero when any target crashes. CI runs it for a short while
# with FUZZ_JOBS set to the number of cores (.ci/run).
#   fuzz/run.sh [SECONDS] [TARGET...]    e.g. fuzz/run.sh 60 wav settings
# FUZZ_JOBS runs that many targets at once (default 1).
# FUZZ_ARGS adds libFuzzer flags, e.g. FUZZ_ARGS="-fork=4 -ignore_crashes=1" to collect every
# crash rather than stop at the first.
# Crashing inputs land in build/fuzz/findings/<target>/; new corpus entries stay in
# build/fuzz/corpus/<target>/ (copy the useful ones to fuzz/corpus/ by hand).
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-30}
shift || true
all=(wav settings input_script options remote_config scene scene_game template material mesh record
     course)
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=("${all[@]}")

cmake --preset fuzz >/dev/null || exit 2
# "course" is the course tool's reader, in Python: fuzz/course_fuzz.py, nothing to build.
names=()
for t in "${targets[@]}"; do [[ $t == course ]] || names+=("fuzz_$t"); done
if [[ ${#names[@]} -gt 0 ]]; then cmake --build build/fuzz --target "${names[@]}" || exit 2; fi

# Leaks of a one-input run are findings too; UBSan reports stop the run (built not to recover).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target: its regression inputs, then the fuzzing; the summary goes to findings/T/summary.
fuzz_one() {
    local t=$1
    local work=build/fuzz/corpus/$t
    local findings=build/fuzz/findings/$t
    mkdir -p "$work" "$findings"
    local summary=$findings/summary
    local bad=0
    echo "== fuzz_$t for ${seconds}s" >"$summary"
    if [[ $t == course ]]; then
        # Its regression inputs first, then the fuzzing, as below; findings go to $findings.
        python3 fuzz/course_fuzz.py "$seconds" --findings "$findings" --corpus assets/courses \
            --regressions fuzz/regressions/course >"$findings/run.log" 2>&1
        local code=$?
        grep -E '^stat::' "$findings/run.log" | sed 's/^/   /' >>"$summary"
        if [[ $code -ne 0 ]]; then
            echo "   CRASH (exit $code): see $findings/run.log" >>"$summary"
            bad=1
        fi
        return $bad
    fi
    # Regression inputs first: each must now run clean (a fixed crash stays fixed).
    : >"$findings/regressions.log"
    for input in fuzz/regressions/"$t"/*; do
        [[ -f $input ]] || continue
        # The braces catch the shell's own "Aborted" line in the log too.
        if ! { build/fuzz/fuzz/fuzz_$t "$input"; } >>"$findings/regressions.log" 2>&1; then
            echo "   still fails: $input (see $findings/regressions.log)" >>"$summary"
            bad=1
        fi
    done
    local dict
    case $t in
        scene | template | material | mesh) dict=fuzz/dict/scene.dict ;;
        scene_game | record) dict=fuzz/dict/game.dict ;;
        *) dict=fuzz/dict/$t.dict ;;
    esac
    local dictArg=()
    [[ -f $dict ]] && dictArg=(-dict="$dict")
    local before after code
    before=$(find "$findings" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' | wc -l)
    # shellcheck disable=SC2086  # FUZZ_ARGS is a list of flags
    build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$findings/" "${dictArg[@]}" ${FUZZ_ARGS:-} "$work" fuzz/corpus/"$t" \
        >"$findings/run.log" 2>&1
    code=$?
    after=$(find "$findings" -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' | wc -l)
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$findings/run.log" | sed 's/^/   /' >>"$summary"
    if [[ $code -ne 0 || $after -gt $before ]]; then
        echo "   CRASH (exit $code, $((after - before)) new inputs): see $findings/run.log" >>"$summary"
        bad=1
    fi
    return $bad
}

# FUZZ_JOBS targets at a time (default 1); summaries are printed in the order of the targets.
jobs=${FUZZ_JOBS:-1}
declare -A pids=()
for t in "${targets[@]}"; do
    while [[ $(jobs -rp | wc -l) -ge $jobs ]]; do wait -n || true; done
    fuzz_one "$t" &
    pids[$t]=$!
done
failed=()
for t in "${targets[@]}"; do
    wait "${pids[$t]}" || failed+=("$t")
    cat "build/fuzz/findings/$t/summary"
done

if [[ ${#failed[@]} -gt 0 ]]; then
    echo "failed: ${failed[*]}"
    exit 1
fi
echo "all ${#targets[@]} targets ran clean"
