#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each one from its seed corpus.
#
#   bash scripts/fuzz.sh [seconds per target] [target...]
#
# Default: 60 seconds for each of the targets. New inputs the fuzzer finds go to
# build-fuzz/corpus/<target>/ (kept between runs); the seeds in fuzz/corpus/ stay as they
# are. A crash leaves the input that caused it in build-fuzz/ and fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_profile_read fuzz_profile_write fuzz_picture_header fuzz_journal_read)
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
fi
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every target runs even when one fails; the run fails at the end.
failed=()
for target in "${targets[@]}"; do
    found="$build/corpus/$target"
    mkdir -p "$found"
    echo "== $target: ${seconds}s"
    if ! (cd "$build" && "./$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$found" "$root/fuzz/corpus/$target"); then
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/crash-*)" >&2
    exit 1
fi
