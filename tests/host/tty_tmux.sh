#!/bin/sh
# The terminal host end to end, in tmux: the screen, a key, the quit path;
# --note-keys=position taken as character; and the refusal of a terminal that
# is too small.
# Usage: tty_tmux.sh BUILD_DIR   (exit 77: no tmux, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need tmux
find_editor "$1"
. "$here/tmux.sh"

# Starts the editor in a fresh directory in a detached session of the size
# given; the shell behind it reports the exit status and keeps the pane.
start() {  # session columns rows directory [TERM]
  mkdir -p "$4"
  tmux -S "$sock" -f /dev/null new-session -d -s "$1" -x "$2" -y "$3" \
    "cd '$4' && env TERM=${5:-tmux-256color} VORDANE_DIR='$4' '$bin' --ui=tty --audio=none --card=none SONG; echo \"status=\$?\"; sleep 600"
}

# At 80 x 50: the editor, a key that changes the screen, the quit path.
start big 80 50 "$work/big"
wait_for big "Vordane QRX"
wait_for big "Tempo: 7"
tmux -S "$sock" send-keys -t big "*"
wait_for big "Tempo: 8"
tmux -S "$sock" send-keys -t big M-x
sleep 0.3
tmux -S "$sock" send-keys -t big y
wait_for big "status=0"
pane big | grep -qx "Bye" || fail "no \"Bye\" line" big
[ -f "$work/big/VORDANE.DAT" ] || fail "no VORDANE.DAT" big
[ "$(wc -c < "$work/big/VORDANE.DAT")" -eq 21 ] || fail "VORDANE.DAT is not 21 bytes" big

# No audio device opens: row 0 says so (white on magenta) over the title
# until the first key, which does nothing else; the next one acts.
tmux -S "$sock" -f /dev/null new-session -d -s mute -x 80 -y 50 \
  "cd '$work' && env TERM=tmux-256color VORDANE_DIR='$work' SDL_AUDIODRIVER=none-such '$bin' --ui=tty --card=none SONG; sleep 600"
wait_for mute "Tempo: 7"
row0=$(tmux -S "$sock" capture-pane -p -e -t mute -S 0 -E 0)
case "$row0" in
  *"No sound: "*"time runs by the wall clock"*) ;;
  *) fail "row 0 does not tell of the missing sound" mute ;;
esac
case "$row0" in *"[97m"*"[45m  No sound"*) ;; *) fail "row 0 is not white on magenta: $row0" mute ;; esac
tmux -S "$sock" send-keys -t mute "*"
wait_for mute "Vordane QRX"
tmux -S "$sock" capture-pane -p -t mute | grep -q "No sound" && fail "the notice stayed after a key" mute
sleep 0.3
tmux -S "$sock" capture-pane -p -t mute | grep -q "Tempo: 7" || fail "the key that took the notice away acted" mute
tmux -S "$sock" send-keys -t mute "*"
wait_for mute "Tempo: 8"

# --note-keys=position: the terminal says it cannot, on row 0 until the
# first key, and takes the note keys by character.
tmux -S "$sock" -f /dev/null new-session -d -s place -x 80 -y 50 \
  "mkdir -p '$work/place' && cd '$work/place' && env TERM=tmux-256color VORDANE_DIR='$work/place' '$bin' --ui=tty --audio=none --card=none --note-keys=position SONG; sleep 600"
wait_for place "the terminal cannot tell where a key is: the note keys go by character"
tmux -S "$sock" send-keys -t place F1
sleep 0.3
tmux -S "$sock" send-keys -t place z
wait_for place "C 4"

# At 80 x 24, and on a terminal type of 8 colours: what is needed, what
# this terminal has and what to do, exit status 1, no file.
refused() {  # session columns rows TERM has what-to-do
  start "$1" "$2" "$3" "$work/$1" "$4"
  wait_for "$1" "status="
  said=$(pane "$1")
  for text in "must be at least 80 x 50 with 16 colours and 256 colour pairs; this one is $5" "$6" \
    "or use the window (--ui=sdl)."; do
    printf '%s' "$said" | grep -qF -- "$text" || fail "the message does not say \"$text\"" "$1"
  done
  wait_for "$1" "status=1"
  [ -z "$(ls -A "$work/$1")" ] || fail "files were made: $(ls -A "$work/$1")" "$1"
}
refused small 80 24 tmux-256color "80 x 24 with 256 colours" "Make the terminal larger"
refused xterm 80 50 xterm "80 x 50 with 8 colours and 64 colour pairs" "Start it with TERM=xterm-256color"

echo "tty host in tmux: ok"
