#!/bin/sh
# Keeping work safe in the terminal host, in tmux: Ctrl-Z and Ctrl-Y reach
# the program, the unsaved mark, a second editor on the same bank, the
# recovery copy written when SIGTERM ends the editor and when its terminal
# is closed (SIGHUP), and the question at the next start, before the line
# of a missing audio device.
# Usage: tty_keep_tmux.sh BUILD_DIR   (exit 77: no tmux, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need tmux
find_editor "$1"
. "$here/tmux.sh"

# Waits up to 10 s for a recovery copy written whole.
wait_copy() {  # what
  i=0
  until ls "$work/autosave" 2>/dev/null | grep -v '\.tmp-' | grep -q '^SONG\.QRX-'; do
    i=$((i + 1))
    [ $i -lt 100 ] || { echo "FAIL: no recovery copy after $1"; exit 1; }
    sleep 0.1
  done
}

# The editor in a detached session; its process id in $work/pid. With
# "nosound", the audio device is asked for and none opens.
# A server that starts while a busy machine runs other servers can go before
# its first client has it: tried once more.
start() {  # session [nosound]
  audio="--audio=none"
  [ "${2:-}" = nosound ] && audio="" && set -- "$1" SDL_AUDIODRIVER=none-such
  for try in 1 2; do
    tmux -S "$sock" -f /dev/null new-session -d -s "$1" -x 80 -y 50 \
      "cd '$work' && env TERM=tmux-256color VORDANE_DIR='$work' ${2:-} sh -c 'echo \$\$ > pid; exec \"$bin\" --ui=tty $audio --card=none SONG'; echo \"status=\$?\"; sleep 600" &&
      return 0
    sleep 0.5
  done
  return 1
}

start one
wait_for one "Vordane QRX"
tmux -S "$sock" send-keys -t one F1 z
wait_for one "C 4"
pane one | head -n 1 | grep -q 'SONG    \*' || fail "no unsaved mark" one
tmux -S "$sock" send-keys -t one C-z
wait_for one "C 4" !
pane one | head -n 1 | grep -q 'SONG    \*' && fail "the mark stays after the undo" one
tmux -S "$sock" send-keys -t one C-y
wait_for one "C 4"

# Another editor on the same bank says so and leaves the bank alone.
bank=$(od -An -tx1 "$work/VORDANE.DAT")
(cd "$work" && printf 'F2 F4 screen busy.txt' >keys.txt &&
  VORDANE_DIR="$work" "$bin" --ui=headless --card=none --keys=keys.txt TWO)
head -n 1 "$work/busy.txt" | grep -qF "  Bank in use by another editor: not saved" || fail "no notice of the busy bank" one
[ "$(od -An -tx1 "$work/VORDANE.DAT")" = "$bank" ] || fail "the busy bank was written" one

# SIGTERM: the copy, then the signal's end.
kill -TERM "$(cat "$work/pid")"
wait_for one "status=143"
wait_copy SIGTERM
tmux -S "$sock" kill-session -t one

start two
wait_for two "Recover unsaved changes?"
tmux -S "$sock" send-keys -t two y
wait_for two "C 4"
tmux -S "$sock" send-keys -t two F1 Down x
wait_for two "D 4"

# The terminal closed: SIGHUP, and the copy of the song as it is.
rm -rf "$work/autosave"
tmux -S "$sock" kill-session -t two
wait_copy "the terminal was closed"
copy=$(ls "$work/autosave" | grep -v '\.tmp-' | head -n 1)
od -An -tx1 -v "$work/autosave/$copy" | tr -s ' \n' '  ' | grep -q " 00 40 ff 01 00 42 ff 1f fb " ||
  { echo "FAIL: the copy does not hold both notes"; exit 1; }

# That copy again, with no audio device: the question comes first, alone on
# row 0, and its answer is the user's; the line of the missing sound comes
# after it, and the key that takes that line away does nothing else (F8
# would ask to clear the order list).
start three nosound
wait_for three "Recover unsaved changes?"
sleep 0.5
pane three | head -n 1 | grep -q "^  Recover unsaved changes? " || fail "the question does not stay alone on row 0" three
tmux -S "$sock" send-keys -t three y
wait_for three "No sound: "
pane three | grep -q "D 4" || fail "the copy was not recovered" three
tmux -S "$sock" send-keys -t three F8
wait_for three "No sound: " !
sleep 0.5
pane three | head -n 1 | grep -q "Vordane QRX" || fail "the key that took the line away acted" three
tmux -S "$sock" send-keys -t three F8
wait_for three "Do you want to clear the whole order?"

echo "tty host keeps work in tmux: ok"
