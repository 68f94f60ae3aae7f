#!/bin/bash
# Idle CPU of the terminal host: the editor on a copy of the demo song in a
# tmux pane of 80 x 50 of its own, nothing typed, nothing playing; after
# 5 s, CPU time over SECONDS, the whole process (/proc/PID/stat utime +
# stime) and each thread (its stat, and its run time and wake-ups from
# schedstat, finer than the stat's clock ticks). The audio device is SDL's
# dummy driver, which calls back at a device's pace (every 256 frames);
# give --audio=none after the seconds for the wall clock instead.
# Usage: bench/tty_idle.sh BUILD_DIR [SECONDS] [EDITOR OPTIONS...]
set -eu
bin=$(cd "$1" && pwd)/vordane
secs=${2:-30}
shift $(($# < 2 ? $# : 2))
song=$(cd "$(dirname "$0")/../songs" && pwd)/DEMO.QRX
work=$(mktemp -d)
sock="$work/tmux.sock"
trap 'tmux -S "$sock" kill-server >/dev/null 2>&1 || true; sleep 0.5; rm -rf "$work"' EXIT INT TERM
cp "$song" "$work/"
tmux -S "$sock" new-session -d -x 80 -y 50 \
  "cd '$work' && exec env TERM=tmux-256color VORDANE_DIR='$work' SDL_AUDIODRIVER=dummy '$bin' --ui=tty $* DEMO"
sleep 5
pid=$(tmux -S "$sock" list-panes -F '#{pane_pid}')
hz=$(getconf CLK_TCK)
threads() {
  for t in /proc/"$pid"/task/*; do
    echo "$(basename "$t") $(awk '{print $14 + $15}' "$t/stat") $(cut -d' ' -f1,3 "$t/schedstat") $(cat "$t/comm")"
  done | sort
}
a=$(awk '{print $14 + $15}' /proc/"$pid"/stat); ta=$(threads); t0=$(date +%s.%N)
sleep "$secs"
b=$(awk '{print $14 + $15}' /proc/"$pid"/stat); tb=$(threads); t1=$(date +%s.%N)
awk -v a="$a" -v b="$b" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  'BEGIN { printf "whole process: %.3f %% of one core\n", (b - a) * 100 / hz / (t1 - t0) }'
join <(echo "$ta") <(echo "$tb") | awk -v hz="$hz" -v el="$(echo "$t1 - $t0" | bc)" \
  '{ printf "  thread %s (%s): stat %.3f %%, run %.3f %%, %d wake-ups a second\n", $1, $5, ($6 - $2) * 100 / hz / el, ($7 - $3) / 1e7 / el, ($8 - $4) / el }'
