#!/bin/sh
# The window host end to end under Xvfb: the title row, the order cursor, a
# note typed in pattern mode, the screen following play, a click and the
# wheel moving the cursor, the window's title with the song's name and
# unsaved mark, keypad Enter, the window's keys on the help page, closing
# the window and the quit question.
# Keys go in through the X server (xdotool); pixels come from the window
# through the host's VORDANE_SDL_SHOT hook (sdl_shot.sh).
# Usage: sdl_window_test.sh BUILD_DIR   (exit 77: no Xvfb or xdotool, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need Xvfb xdotool od
find_editor "$1"
. "$here/sdl_shot.sh"

start_x 1600x1000
start_shot_editor --card=none

wait_colour 0 4 $BLUE "" "title row background"
wait_colour 0 4 $YELLOW "" "title row text"
wait_colour 16 68 $BLUE "" "order cursor background"
wait_colour 16 69 $WHITE "" "order cursor text"
wait_colour 16 13 $LIGHTGREEN ! "an empty pattern row"

window=$(xdotool search --sync --onlyvisible --name 'VORDANE$' | head -n 1)
xdotool windowfocus --sync "$window"

# Waits up to 10 s for the window's title.
wait_title() {  # title
  i=0
  until [ "$(xdotool getwindowname "$window")" = "$1" ]; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "the title is '$(xdotool getwindowname "$window")', not '$1'"
    sleep 0.1
  done
}
wait_title "SONG.QRX — VORDANE"
xdotool key F1
sleep 0.2
xdotool key e
wait_colour 16 13 $LIGHTGREEN "" "the note typed in pattern mode"
wait_title "SONG.QRX * — VORDANE"

# F6 plays the pattern and the row cursor (blue) follows the playing row;
# any key stops play and puts the cursor back on row 1, below the note.
xdotool key F6
wait_colour 21 5 $BLUE "" "the playing row 5"
xdotool key Escape
wait_colour 21 5 $BLUE ! "the row cursor after play"
wait_colour 17 5 $BLUE "" "the row cursor back on row 1"
# A click on the centre of a cell of voice 2 (row 21) puts the cursor
# there: the note typed lands in it; the wheel moves the cursor a row down.
load_shot || fail "no picture of the window"
xdotool mousemove --window "$window" $((ox + (20 * 8 + 4) * scale)) $((oy + (21 * 8 + 4) * scale)) click 1
xdotool key e
wait_colour 21 19 $LIGHTGREEN "" "the note typed in the cell clicked at"
xdotool click 5 key e
wait_colour 23 19 $LIGHTGREEN "" "the note typed a row below, after the wheel"
xdotool key F3 Return 0 0 F10  # a song of one order entry: saved whole
wait_title "SONG.QRX — VORDANE"

# Keypad Enter is Enter: in order mode it opens the entry's pattern number,
# and two digits later the cursor is on the next entry (entry 2: entry 0
# was typed above).
xdotool key F3 KP_Enter 0 1
wait_colour 18 68 $BLUE "" "the order cursor on the next entry after keypad Enter"

# The help page lists the window's own keys below those of every mode: F11
# (a key's name in light cyan) on the row after F9's (row 33 in order mode).
xdotool key F9
wait_colour 33 5 $LIGHTCYAN "" "the window's own keys on the help page"
xdotool key Escape
wait_colour 33 5 $LIGHTCYAN ! "the help page closed"

# Closing the window asks the quit question (its prompt row is magenta);
# "y" writes the bank and ends the program. The window manager's close
# request is a WM_DELETE_WINDOW message, sent here through Xlib itself.
if command -v python3 >/dev/null 2>&1; then
  close_window "$window"
else
  xdotool key alt+x
fi
wait_colour 0 4 $MAGENTA "" "the quit question"
xdotool key y

wait_editor_end
[ $status -eq 0 ] || fail "exit status $status"
grep -qx "Bye" "$work/out" || fail "no \"Bye\" line"
[ -f "$work/VORDANE.DAT" ] || fail "no VORDANE.DAT"

echo "sdl window host under Xvfb: ok"
