#!/bin/sh
# The terminal host reads Ctrl-F6 as xterm reports it, both where the
# terminal's description names the key (tmux-256color) and where it does
# not (screen-256color): live play starts, a note recorded lands at the
# playing row, not at the cursor's row 0, and the same key stops play.
# Usage: tty_live_tmux.sh BUILD_DIR   (exit 77: no tmux, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need tmux
find_editor "$1"
. "$here/tmux.sh"

for term in tmux-256color screen-256color; do
  infocmp "$term" >/dev/null 2>&1 || continue
  dir="$work/$term"
  mkdir -p "$dir"
  tmux -S "$sock" -f /dev/null new-session -d -s "$term" -x 80 -y 50 \
    "cd '$dir' && env TERM=$term VORDANE_DIR='$dir' '$bin' --ui=tty --audio=none --card=sbpro SONG; sleep 600"
  wait_for "$term" "Tempo: 7"
  tmux -S "$sock" send-keys -t "$term" x  # takes the no-sound notice away
  sleep 0.3
  tmux -S "$sock" send-keys -t "$term" F3 Enter 00 F1 M-r
  wait_for "$term" "REC"
  tmux -S "$sock" send-keys -t "$term" -l "$(printf '\033[17;5~')"
  sleep 1
  tmux -S "$sock" send-keys -t "$term" z
  sleep 0.3
  tmux -S "$sock" send-keys -t "$term" -l "$(printf '\033[17;5~')"
  wait_for "$term" "C 4"
  rows=$(pane "$term" | sed -n '17,48p' | cut -c1-12)
  echo "$rows" | head -1 | grep -q "C 4" && fail "the note went to the cursor's row 0: play did not start" "$term"
  echo "$rows" | grep -q "\[" && fail "the key's report was typed as characters" "$term"
  # Stopped: the row of the note stays where it was written.
  before=$(pane "$term" | sed -n '17,48p' | grep -n "C 4" | cut -d: -f1)
  sleep 0.5
  after=$(pane "$term" | sed -n '17,48p' | grep -n "C 4" | cut -d: -f1)
  [ "$before" = "$after" ] || fail "play went on after the second Ctrl-F6" "$term"
done
exit 0
