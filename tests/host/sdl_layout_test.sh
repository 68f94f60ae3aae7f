#!/bin/sh
# The window's keys on German and French keyboards, typed with xdotool into
# an X server whose US layout is that layout's (Xvfb ignores setxkbmap, but
# takes its keymaps from -xkbdir): names come out as typed, AltGr and dead
# keys included; note keys follow the layout's letters; Alt goes by the
# letter on the key; "y" answers the quit question. And with no audio
# device, row 0 tells so until the first key, which does nothing else.
# With --note-keys=position the note keys go by their places instead, and
# names still by the layout's characters. The song written is read back by
# the headless host.
# Usage: sdl_layout_test.sh BUILD_DIR   (exit 77: a tool is missing, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need Xvfb xdotool python3
[ -f /usr/share/X11/xkb/symbols/de ] || { echo "no xkb data: skipped"; exit 77; }
find_editor "$1"
. "$here/xsession.sh"
export LC_ALL=C.UTF-8

# The keyboard data with symbols/us standing for another layout.
layout() {  # name
  dir="$work/xkb-$1"
  mkdir -p "$dir/symbols"
  for f in /usr/share/X11/xkb/*; do [ "${f##*/}" = symbols ] || ln -s "$f" "$dir/"; done
  for f in /usr/share/X11/xkb/symbols/*; do ln -s "$f" "$dir/symbols/"; done
  rm "$dir/symbols/us"
  cp "/usr/share/X11/xkb/symbols/$1" "$dir/symbols/us"
}

# Waits up to 10 s for a cell of the page to show a colour.
wait_colour() {  # row column colour what
  i=0
  while :; do
    c=$(python3 "$here/xpage.py" cell "$1" "$2")
    case " $c " in *" $3 "*) return 0 ;; esac
    i=$((i + 1))
    [ $i -lt 100 ] || fail "$4: cell ($1, $2) shows $c"
    sleep 0.1
  done
}

# Quits with "y" and reads the saved song back: its screen dump in $work/dump.
quit_and_read() {
  xdotool key F10 alt+x y
  wait_editor_end
  [ $status -eq 0 ] || fail "exit status $status"
  grep -qx "Bye" "$work/out" || fail "no \"Bye\" line: \"y\" did not answer the question"
  x_cleanup
  : >"$work/none.keys"
  (cd "$work" && VORDANE_DIR="$work" "$bin" --ui=headless --keys=none.keys --screen=dump SONG) ||
    fail "the saved song could not be read back"
  rm -f "$work/SONG.QRX"
}

expect_line() {  # line text what
  sed -n "$1p" "$work/dump" | grep -qF -- "$2" || fail "$3: screen row $(($1 - 1)) is \"$(sed -n "$1p" "$work/dump")\""
}

MAGENTA=aa00aa BLUE=0000aa

# German: Z and Y change places, "-" is where US has "/", AltGr+Q is "@",
# AltGr+8 is "[", a dead circumflex and "e" make "ê", "ä" has a key.
layout de
start_x 1024x768 -xkbdir "$work/xkb-de"
start_editor SDL_AUDIODRIVER=none-such
wait_colour 0 4 $MAGENTA "the notice of no sound"
xdotool key Return  # takes the notice away, and does nothing else
wait_colour 0 4 $BLUE "the title after the first key"
xdotool key Return 0 0 F2 space  # order mode: the first entry (a song is saved with one)
xdotool type 'Zyx-'
xdotool key ISO_Level3_Shift+q ISO_Level3_Shift+8 dead_circumflex e adiaeresis Return
xdotool key F1 z
quit_and_read
expect_line 4 " Zyx-@[êä" "the name typed on a German keyboard"
expect_line 17 "C 4" "the note key z on a German keyboard"

# French: A and Q, Z and W change places, M is where US has ";", AltGr+à is
# "@", "é" has a key; Alt+A (where US has Q) moves the block an octave down.
layout fr
start_x 1024x768 -xkbdir "$work/xkb-fr"
start_editor
xdotool key Return 0 0 F2 space
xdotool type 'qwam'
xdotool key ISO_Level3_Shift+agrave eacute dead_circumflex e Return
xdotool key F1 e Up alt+l alt+a
quit_and_read
expect_line 4 " qwam@éê" "the name typed on a French keyboard"
expect_line 17 "E 4" "the note moved by Alt+A on a French keyboard"

# By position: the US note keys' places, whatever the letters on them.
editor_args=--note-keys=position
start_x 1024x768 -xkbdir "$work/xkb-de"
start_editor
xdotool key Return 0 0 F2 space
xdotool type 'Zyx-'
xdotool key Return F1 y z
quit_and_read
expect_line 4 " Zyx-" "the name typed on a German keyboard, note keys by position"
expect_line 17 "C 4" "y (the US z place) on a German keyboard by position"
expect_line 18 "A 5" "z (the US y place) on a German keyboard by position"

start_x 1024x768 -xkbdir "$work/xkb-fr"
start_editor
xdotool key Return 0 0 F2 space
xdotool type 'qwam'
xdotool key Return F1 w s x d c
quit_and_read
expect_line 4 " qwam" "the name typed on a French keyboard, note keys by position"
row=17
for note in "C 4" "C#4" "D 4" "D#4" "E 4"; do
  expect_line $row "$note" "w s x d c on a French keyboard by position"
  row=$((row + 1))
done
editor_args=

echo "window keys on German and French layouts: ok"
