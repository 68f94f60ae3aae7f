#!/bin/sh
# The scope panel's cost: CPU time of the window host (all threads,
# /proc/PID/stat utime + stime, and the busiest threads apart) over SECONDS
# seconds, idle, then playing the demo song with the panel hidden and
# shown, under Xvfb with SDL's dummy audio device (which calls back at a
# real device's pace). VORDANE_SDL_PRESENT=renderer|surface in the
# environment takes that way of presenting the window.
# Usage: bench/scopes_cpu.sh BUILD_DIR [SECONDS]
set -eu
bin=$(cd "$1" && pwd)/vordane
secs=${2:-10}
work=$(mktemp -d)
xvfb="" editor=""
cleanup() {
  [ -z "$editor" ] || kill "$editor" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
until [ -s "$work/display" ]; do sleep 0.1; done
DISPLAY=:$(cat "$work/display")
export DISPLAY
hz=$(getconf CLK_TCK)

ticks() {  # pid: utime + stime of the whole process
  awk '{print $14 + $15}' "/proc/$1/stat"
}
threads() {  # pid: "tid name ticks" of each thread
  for t in /proc/$1/task/*; do
    awk -v tid="${t##*/}" '{sub(/^[0-9]+ \(/, ""); split($0, a, ") "); split(a[2], f, " "); print tid, a[1], f[12] + f[13]}' "$t/stat"
  done | sort
}
measure() {  # what
  a=$(ticks "$editor")
  threads "$editor" >"$work/before"
  sleep "$secs"
  b=$(ticks "$editor")
  threads "$editor" >"$work/after"
  echo "$1: $(echo "$a $b $secs $hz" | awk '{printf "%.2f", ($2 - $1) * 100 / $4 / $3}') % of one core"
  # The threads by name: SDL's audio callback (the clock), the renderer's
  # (llvmpipe-*, summed), the rest (the window's and the program's).
  join "$work/before" "$work/after" | awk -v s="$secs" -v hz="$hz" '
    { d = ($5 - $3) * 100 / hz / s; n = $2 ~ /^llvmpipe/ ? "renderer (llvmpipe-*)" : $2 == "vordane" ? "vordane (" $1 ")" : $2;
      t[n] += d }
    END { for (n in t) if (t[n] > 0.05) printf "    %-24s %.2f %%\n", n, t[n] }' | sort
}

cp "$(dirname "$0")/../songs/DEMO.QRX" "$work/"
(cd "$work" && exec env VORDANE_DIR="$work" SDL_AUDIODRIVER=dummy "$bin" --ui=sdl --card=sbpro --midi=none DEMO \
  >/dev/null 2>&1) &
editor=$!
sleep 2
window=$(xdotool search --sync --onlyvisible --name '^Vordane$' | head -n 1)
xdotool windowfocus --sync "$window"
measure "idle, nothing playing"
xdotool key F5
sleep 1
measure "playing, panel hidden"
xdotool key F11
sleep 1
measure "playing, panel shown"
xdotool key F11
sleep 1
measure "playing, panel hidden again"
