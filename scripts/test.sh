#!/usr/bin/env bash
# Builds and runs every test: debug, asan (address + undefined sanitizers) and web (the
# tests compiled with em++, run under Node), then builds release. Benchmarks run only when
# asked: they take a while, and only their numbers from a quiet machine mean anything.
#
#   scripts/test.sh [--bench] [--no-setup] [PRESET...]
#
#   --bench      also run every benchmark in build/release/bench briefly
#   --no-setup   do not check the installed packages first
#   PRESET...    only these of: debug asan web release (default: all four)
#
# Exits non-zero if anything failed; keeps going to the next preset so that one run shows
# every failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

run_bench=0
setup=1
presets=()
for arg in "$@"; do
    case "$arg" in
        --bench) run_bench=1 ;;
        --no-setup) setup=0 ;;
        debug | asan | web | release) presets+=("$arg") ;;
        -h | --help)
            sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
            exit 0
            ;;
        *)
            echo "test.sh: unknown argument '$arg' (try --help)" >&2
            exit 2
            ;;
    esac
done
if [[ ${#presets[@]} -eq 0 ]]; then
    presets=(debug asan web release)
fi
if [[ $run_bench -eq 1 && " ${presets[*]} " != *" release "* ]]; then
    presets+=(release)
fi

jobs=$(nproc)
logdir=$(mktemp -d)
trap 'rm -rf "$logdir"' EXIT

summary=()
failed=()

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1fs", b - a }'; }

# stage NAME COMMAND...: runs one step, records its time; returns the command's status.
stage() {
    local name=$1
    shift
    echo
    echo "==== $name: $*"
    local start status=0
    start=$(now)
    "$@" || status=$?
    local took
    took=$(elapsed "$start")
    if [[ $status -eq 0 ]]; then
        summary+=("$(printf '%-18s %8s  ok' "$name" "$took")")
    else
        summary+=("$(printf '%-18s %8s  FAILED (exit %d)' "$name" "$took" "$status")")
        failed+=("$name")
    fi
    return $status
}

# ctest_stage PRESET: runs the preset's tests and keeps ctest's closing line for the summary.
ctest_stage() {
    local preset=$1 log="$logdir/ctest-$1.log" status=0
    stage "$preset test" bash -o pipefail -c 'ctest --preset "$1" -j "$2" | tee "$3"' \
        _ "$preset" "$jobs" "$log" || status=$?
    local line
    line=$(grep -E 'tests passed|No tests were found' "$log" | tail -n 1 || true)
    summary[${#summary[@]} - 1]+="  ${line:-no ctest summary}"
    return $status
}

run_benchmarks() {
    local dir=build/release/bench status=0 found=0
    if [[ ! -d $dir ]]; then
        echo "no benchmarks built ($dir does not exist)"
        return 0
    fi
    while IFS= read -r exe; do
        found=1
        local args=()
        # Google Benchmark programs get a short minimum time; plain programs run as they are.
        if grep -qa benchmark_min_time "$exe" || ldd "$exe" 2>/dev/null | grep -q libbenchmark; then
            args=(--benchmark_min_time=0.05)
        fi
        echo "---- $exe ${args[*]}"
        timeout 900 "$exe" "${args[@]}" || status=$?
    done < <(find "$dir" -path '*/CMakeFiles' -prune -o -type f -executable -print | sort)
    if [[ $found -eq 0 ]]; then
        echo "no benchmark programs in $dir"
    fi
    return $status
}

total_start=$(now)
if [[ $setup -eq 1 ]]; then
    stage setup ./scripts/setup.sh || true
fi

for preset in "${presets[@]}"; do
    stage "$preset configure" cmake --preset "$preset" || continue
    stage "$preset build" cmake --build --preset "$preset" -j "$jobs" || continue
    if [[ $preset == release ]]; then
        if [[ $run_bench -eq 1 ]]; then
            stage "release bench" run_benchmarks || true
        fi
    else
        ctest_stage "$preset" || true
    fi
done

echo
echo "==== summary (total $(elapsed "$total_start"), $jobs jobs)"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
