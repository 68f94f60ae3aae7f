#!/bin/sh
# The scope panel's cost: CPU time of the window host (all threads,
# /proc/PID/stat utime + stime, and the threads by name from their
# schedstat) over SECONDS seconds: idle, then playing the demo song. Two
# editors play side by side, each on an Xvfb of its own, started on the same
# key, one with the panel hidden and one with it shown, so that both measure
# the same stretch of the song (its busy and quiet parts cost the chip
# differently). SDL's dummy audio device calls back at a real device's
# pace. VORDANE_SDL_PRESENT=renderer|surface in the environment takes that
# way of presenting the window.
# Usage: bench/scopes_cpu.sh BUILD_DIR [SECONDS]
set -eu
bin=$(cd "$1" && pwd)/vordane
secs=${2:-10}
song=$(cd "$(dirname "$0")/../songs" && pwd)/DEMO.QRX
work=$(mktemp -d)
pids=""
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
hz=$(getconf CLK_TCK)

# start NAME: an Xvfb and an editor on the demo song in $work/NAME; sets
# $display and $editor.
start() {
  mkdir "$work/$1"
  cp "$song" "$work/$1/"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/$1.display" 2>/dev/null &
  pids="$pids $!"
  until [ -s "$work/$1.display" ]; do sleep 0.1; done
  display=:$(cat "$work/$1.display")
  (cd "$work/$1" && exec env DISPLAY="$display" VORDANE_DIR="$work/$1" SDL_AUDIODRIVER=dummy "$bin" --ui=sdl \
    --card=sbpro --midi=none DEMO >/dev/null 2>&1) &
  editor=$!
  pids="$editor $pids"
  window=$(DISPLAY=$display xdotool search --sync --onlyvisible --name '^Vordane$' | head -n 1)
  DISPLAY=$display xdotool windowfocus --sync "$window"
}

ticks() {  # pid: utime + stime of the whole process
  awk '{print $14 + $15}' "/proc/$1/stat"
}
threads() {  # pid: "name ns" of each thread
  for t in /proc/$1/task/*; do
    echo "$(cat "$t/comm") $(cut -d' ' -f1 "$t/schedstat")"
  done
}
# report WHAT PID BEFORE-TICKS BEFORE-THREADS-FILE
report() {
  echo "$1: $(echo "$3 $(ticks "$2") $secs $hz" | awk '{printf "%.2f", ($2 - $1) * 100 / $4 / $3}') % of one core"
  # The threads by name: SDL's audio callback (the clock), the renderer's
  # (llvmpipe-*, summed), the rest (the window's and the program's).
  threads "$2" | awk -v s="$secs" -v before="$4" '
    BEGIN { while ((getline l < before) > 0) { split(l, f, " "); b[f[1]] += f[2] } }
    { n = $1 ~ /^llvmpipe/ ? "renderer (llvmpipe-*)" : $1; t[n] += $2 }
    END { for (n in t) { d = (t[n] - b[n]) / 1e7 / s; if (d > 0.05) printf "    %-24s %.2f %%\n", n, d } }' | sort
}

start hidden
a_display=$display a=$editor
start shown
b_display=$display b=$editor
sleep 2

ta=$(ticks "$a")
threads "$a" >"$work/a.before"
sleep "$secs"
report "idle, nothing playing" "$a" "$ta" "$work/a.before"

DISPLAY=$b_display xdotool key F11
sleep 1
DISPLAY=$a_display xdotool key F5 &
key=$!
DISPLAY=$b_display xdotool key F5
wait "$key"
sleep 1
ta=$(ticks "$a") tb=$(ticks "$b")
threads "$a" >"$work/a.before"
threads "$b" >"$work/b.before"
sleep "$secs"
report "playing, panel hidden" "$a" "$ta" "$work/a.before"
report "playing, panel shown" "$b" "$tb" "$work/b.before"
