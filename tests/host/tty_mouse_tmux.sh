#!/bin/sh
# The terminal host's mouse, in tmux: an SGR click or wheel turn moves the
# cursor as the keys to the same place do, on a terminal type whose
# terminfo knows the SGR reports (curses reads them) and on one that knows
# only the older ones (the host reads them); a click off the page does
# nothing; reporting is on only while the editor runs and never with
# --mouse=off or `mouse = off`.
# Usage: tty_mouse_tmux.sh BUILD_DIR   (exit 77: no tmux, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need tmux
find_editor "$1"
. "$here/tmux.sh"

# The editor in a fresh directory, in a pane larger than the page; its
# process id in the directory's file pid.
start() {  # session TERM [option]
  mkdir -p "$work/$1"
  tmux -S "$sock" -f /dev/null new-session -d -s "$1" -x 90 -y 52 \
    "cd '$work/$1' && env TERM=$2 VORDANE_DIR='$work/$1' sh -c 'echo \$\$ > pid; exec \"$bin\" --ui=tty --audio=none --card=none ${3:-} SONG'; echo \"status=\$?\"; sleep 600"
  wait_for "$1" "Tempo: 7"
}

# Whether the pane's program asked for click reports, and for the SGR form.
reporting() { tmux -S "$sock" display -p -t "$1" '#{mouse_standard_flag}#{mouse_sgr_flag}'; }

send() {  # session text
  tmux -S "$sock" send-keys -t "$1" -l "$2"
  sleep 0.1
}

# The screen, colours and all, once the note typed last is on it.
settled() {  # session
  wait_for "$1" "C 4"
  sleep 0.3
  tmux -S "$sock" capture-pane -p -e -t "$1"
}

click() { printf '\033[<%s;%s;%sM\033[<%s;%s;%sm' "$1" "$2" "$3" "$1" "$2" "$3"; }  # button column row (1 based)

# Pattern mode, row 21 column 22: five rows down, three cells right (the
# two terminal types' colours are written differently).
for term in tmux-256color xterm-256color; do
  start "keyed-$term" "$term"
  tmux -S "$sock" send-keys -t "keyed-$term" F1 Down Down Down Down Down Right Right Right z
  want=$(settled "keyed-$term")
  start "click-$term" "$term"
  [ "$(reporting "click-$term")" = 11 ] || fail "$term: no SGR click reports asked for" "click-$term"
  tmux -S "$sock" send-keys -t "click-$term" F1
  send "click-$term" "$(click 0 23 22)"
  send "click-$term" "$(click 0 86 22)"  # right of the page
  send "click-$term" "$(click 2 5 5)"    # the right button
  tmux -S "$sock" send-keys -t "click-$term" z
  [ "$(settled "click-$term")" = "$want" ] || fail "$term: the click did not move the cursor to row 21, column 22" "click-$term"
done

# The wheel: down three, up one.
start keyed-wheel tmux-256color
tmux -S "$sock" send-keys -t keyed-wheel F1 Down Down z
want=$(settled keyed-wheel)
start wheel tmux-256color
tmux -S "$sock" send-keys -t wheel F1
for b in 65 65 65 64; do send wheel "$(printf '\033[<%s;30;30M' $b)"; done
tmux -S "$sock" send-keys -t wheel z
[ "$(settled wheel)" = "$want" ] || fail "the wheel did not move the cursor two rows down" wheel

# Reporting goes with the editor, by Alt-X and by SIGTERM.
tmux -S "$sock" send-keys -t wheel M-x
sleep 0.3
tmux -S "$sock" send-keys -t wheel y
wait_for wheel "status=0"
[ "$(reporting wheel)" = 00 ] || fail "click reports still asked for after the editor quit" wheel
kill -TERM "$(cat "$work/keyed-tmux-256color/pid")"
wait_for keyed-tmux-256color "status="
[ "$(reporting keyed-tmux-256color)" = 00 ] || fail "click reports still asked for after SIGTERM" keyed-tmux-256color

# Off by the option and by the options file.
start off tmux-256color --mouse=off
[ "$(reporting off)" = 00 ] || fail "--mouse=off asked for click reports" off
printf 'mouse = off\n' > "$work/vordane.conf"
start offconf tmux-256color "--config=$work/vordane.conf"
[ "$(reporting offconf)" = 00 ] || fail "mouse = off asked for click reports" offconf

echo "tty mouse in tmux: ok"
