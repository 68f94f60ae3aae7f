#!/usr/bin/env bash
# The two-chip render of a song (vordane-play -o) where cores are and are
# not free: with the thread off on one core, as the CPU set allows on one
# core, on two idle cores, and on two whose second runs a busy loop. Whole
# commands, the median of RUNS wall times each, and each against the first.
#   bench/render_cores.sh [BUILD [SONG [RUNS [CPU_A CPU_B]]]]
set -euo pipefail
build=${1:-build} song=${2:-songs/DEMO.QRX} runs=${3:-9} a=${4:-0} b=${5:-1}
out=$(mktemp -d /dev/shm/render-cores.XXXXXX 2>/dev/null || mktemp -d)
busy=
trap '[ -n "$busy" ] && kill "$busy"; rm -rf "$out"' EXIT

median() {  # cpus, then vordane-play's options
  local cpus=$1; shift
  for _ in $(seq "$runs"); do
    local t0=$(date +%s%N)
    taskset -c "$cpus" "$build/vordane-play" "$@" -o "$out/x.wav" "$song"
    echo $(( $(date +%s%N) - t0 ))
  done | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}
report() {  # what, nanoseconds
  awk -v w="$1" -v t="$2" -v base="$base" 'BEGIN { printf "%-44s %7.3f s  %5.2f x the thread off\n", w, t / 1e9, base / t }'
}

base=$(median "$a" --threads=1)
report "thread off (--threads=1), one core" "$base"
report "default, one core" "$(median "$a")"
report "--threads=2, one core" "$(median "$a" --threads=2)"
report "default, two idle cores" "$(median "$a,$b")"
taskset -c "$b" sh -c 'while :; do :; done' &
busy=$!
report "default, two cores, the second busy" "$(median "$a,$b")"
