#!/bin/sh
# The window after a killed editor, with no audio device: the recovery
# question comes first and alone on row 0, and its answer is the user's;
# the line of the missing sound comes after it, and the key that takes that
# line away does nothing else (F8 would ask to clear the order list).
# Keys go in through the X server (xdotool); pixels come from the window
# through the host's VORDANE_SDL_SHOT hook (sdl_shot.sh).
# Usage: sdl_recover_test.sh BUILD_DIR   (exit 77: no Xvfb or xdotool, skipped)
set -eu

for tool in Xvfb xdotool od; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
bin=$(cd "$1" && pwd)/vordane
[ -x "$bin" ] || { echo "no $bin"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
. "$here/sdl_shot.sh"

focus() {
  window=$(xdotool search --sync --onlyvisible --name 'VORDANE$' | head -n 1)
  xdotool windowfocus --sync "$window"
}

# Column 44 is blank in the question and a letter in the line of no sound.
QUESTION_BLANK=44

start_x 1024x768
start_shot_editor --card=none
wait_colour 0 4 $YELLOW "" "title row text"
focus
xdotool key F1
sleep 0.2
xdotool key z
wait_colour 0 74 $YELLOW "" "the unsaved mark"
kill -TERM "$editor"
wait_editor_end
ls "$work/autosave" | grep -q '^SONG\.QRX-' || fail "no recovery copy after SIGTERM"

rm -f "$shot"
audio_driver=none-such start_shot_editor --card=none
wait_colour 0 4 $MAGENTA "" "the recovery question"
focus
sleep 0.5
wait_colour 0 $QUESTION_BLANK $WHITE ! "the question alone on row 0"
xdotool key y
wait_colour 0 $QUESTION_BLANK $WHITE "" "the line of no sound after the answer"
grep -q "no sound" "$work/err" || fail "no line of no sound on stderr"
xdotool key F8
wait_colour 0 4 $BLUE "" "the title once the line is gone"
sleep 0.5
wait_colour 0 4 $BLUE "" "the title: the key that took the line away did nothing else"
wait_colour 0 74 $YELLOW "" "the mark of the recovered song"
xdotool key F8
wait_colour 0 4 $MAGENTA "" "F8's question"
xdotool key n
wait_colour 0 4 $BLUE "" "the title after the answer"

echo "sdl window recovery question before the line of no sound: ok"
