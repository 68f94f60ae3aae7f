#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each on its seed corpus for a bounded
# time, all at once. A crash fails the run and leaves its input in
# $BUILD_DIR/crashes/; make it a test in tests/robust.
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_TARGETS   the targets to run (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${BUILD_DIR:-build-fuzz}")  # relative to the project, or absolute
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"fuzz_songfile fuzz_trailer fuzz_bankfile fuzz_image fuzz_keys fuzz_sbi fuzz_sb fuzz_s3i fuzz_ibk fuzz_bnk fuzz_op2 fuzz_vgm fuzz_dro fuzz_imf fuzz_midi fuzz_program"}
cxx=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
[ -n "$cxx" ] || { echo "fuzz.sh: clang++ is missing"; exit 1; }

# A cache made with another compiler would drop the settings below.
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$cxx" "$dir/CMakeCache.txt"; then
  rm -rf "$dir"
fi
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORDANE_FUZZ=ON -DBUILD_TESTING=OFF \
  -DVORDANE_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
# shellcheck disable=SC2086
cmake --build "$dir" -j"$(nproc)" --target $targets

work="$dir/fuzz-run"
rm -rf "$work"
mkdir -p "$work" "$dir/crashes"
# The inputs' files go to memory where it can be had: a file system on disk
# costs more per input than most targets' own work.
tmp=$(mktemp -d /dev/shm/vordane-fuzz.XXXXXX 2>/dev/null || mktemp -d "$work/tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
pids=()
for t in $targets; do
  seeds="fuzz/corpus/${t#fuzz_}"
  mkdir -p "$work/$t"
  # New inputs go to the work corpus; the seeds in the repository stay as
  # they are.
  "$dir/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/$t-" "$work/$t" "$seeds" >"$work/$t.log" 2>&1 &
  pids+=($!)
done
failed=0
i=0
for t in $targets; do
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 -E '^stat::number_of_executed_units' "$work/$t.log" | awk '{print $2}')
    echo "$t: $runs runs ($((${runs:-0} / seconds)) a second), no crash"
  else
    echo "$t: FAILED"
    tail -n 60 "$work/$t.log"
    failed=1
  fi
  i=$((i + 1))
done
exit $failed
