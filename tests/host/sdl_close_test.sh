#!/bin/sh
# The window's close button under Xvfb (and Ctrl-Z, Ctrl-Y typed in the
# window): with unsaved changes it asks "Song has unsaved changes. Quit
# anyway?" (the unsaved mark stays beside it), "n" keeps the editor; after a
# save it asks the usual question, and "y" ends the program.
# Keys go in through the X server (xdotool); pixels come from the window
# through the host's VORDANE_SDL_SHOT hook (sdl_shot.sh).
# Usage: sdl_close_test.sh BUILD_DIR   (exit 77: no Xvfb or xdotool, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need Xvfb xdotool od python3
find_editor "$1"
. "$here/sdl_shot.sh"

start_x 1600x1000
start_shot_editor --card=none

wait_colour 0 4 $YELLOW "" "title row text"
window=$(xdotool search --sync --name 'VORDANE$' | head -n 1)
xdotool windowfocus --sync "$window"
xdotool key F1
sleep 0.2
xdotool key z
wait_colour 0 74 $YELLOW "" "the unsaved mark"
xdotool key ctrl+z
wait_colour 0 74 $YELLOW ! "the mark gone with the undo"
xdotool key ctrl+y
wait_colour 0 74 $YELLOW "" "the mark back with the redo"

# Column 35 holds the "y" of "anyway" in the unsaved question, nothing in
# the usual one.
close_window "$window"
wait_colour 0 4 $MAGENTA "" "the question"
wait_colour 0 35 $WHITE "" "the unsaved question"
wait_colour 0 74 $YELLOW "" "the mark beside the question"
xdotool key n
wait_colour 0 4 $BLUE "" "the title row back"

xdotool key F3 Return 0 0 F10
wait_colour 0 74 $YELLOW ! "the mark gone after the save"
close_window "$window"
wait_colour 0 4 $MAGENTA "" "the question"
wait_colour 0 35 $WHITE ! "the usual question"
xdotool key y

wait_editor_end
[ $status -eq 0 ] || fail "exit status $status"
grep -qx "Bye" "$work/out" || fail "no \"Bye\" line"
[ -s "$work/SONG.QRX" ] || fail "no SONG.QRX"

echo "sdl window close button: ok"
