#!/bin/sh
# The terminal host in tmux while a song plays through the audio device
# (SDL's disk driver, so no sound card is needed) and keys arrive: play whole,
# pattern and order, keys that stop each, note keys meanwhile, then quit.
# Under ThreadSanitizer (scripts/tsan.sh) a report ends the editor with
# status 66, which fails the test.
# Usage: tty_play_tmux.sh BUILD_DIR   (exit 77: no tmux, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need tmux
find_editor "$1"
. "$here/../host/tmux.sh"
wait_tenths=200  # wait_for waits up to 20 s here

keys() { tmux -S "$sock" send-keys -t play "$@"; sleep 0.3; }

mkdir -p "$work/song"
tmux -S "$sock" -f /dev/null new-session -d -s play -x 80 -y 50 \
  "cd '$work/song' && env TERM=tmux-256color VORDANE_DIR='$work/song' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
   '$bin' --ui=tty --card=sbpro SONG; echo \"status=\$?\"; sleep 600"
wait_for play "Vordane QRX"
# Notes on two voices, an order entry, then play them in three ways.
keys F3
keys Enter
keys 0
keys 0
wait_for play "Order: 01"
keys F1
for k in z x c v Tab q w e r; do keys "$k"; done
for play in F5 F6 F7; do
  keys "$play"
  sleep 1.5
  keys z            # ends the play
  keys Down Up
done
keys F5
sleep 0.5
keys Down
keys F10
keys M-x
keys y
wait_for play "status="
pane play | grep -q "status=0" || fail "the editor did not end with status 0" play
[ -s "$work/song/SONG.QRX" ] || fail "no SONG.QRX" play
echo "tty host playing in tmux: ok"
