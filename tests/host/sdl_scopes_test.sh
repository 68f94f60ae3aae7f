#!/bin/sh
# The scope panel under Xvfb: F11 puts it beside the page and takes it away
# (the window growing and shrinking by it, the page whole), a note sounding
# on voice 0 shows in its scope, and a muted voice's scope goes grey; the
# window as the X server shows it is what the editor drew.
# Usage: sdl_scopes_test.sh BUILD_DIR   (exit 77: no Xvfb or xdotool, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need Xvfb xdotool od python3
find_editor "$1"
. "$here/sdl_shot.sh"

start_x 1024x768

# A song whose instrument 0 holds its note as long as the key is down (the
# note keys never let go): every pattern empty, no order entry.
python3 - "$work/SONG.QRX" <<'PY'
import struct, sys
organ = bytes([0x00, 0x21, 0x10, 0xF0, 0x07, 0x00, 0x21, 0x00, 0xF0, 0x07, 0x00])
song = b"QR" + b" " * 512 + bytes([7, 0]) + b"".join(struct.pack("<H", 3 * i) for i in range(128))
song += organ + bytes(704 - len(organ)) + bytes([0xFF, 0x20, 0xFB]) * 128
open(sys.argv[1], "wb").write(song)
PY

# The dummy audio device calls back at the pace of a real one: the scopes
# get the frames it was given.
start_shot_editor --card=sbpro --midi=none

# Waits up to 10 s for the window to be w x h.
wait_size() {  # width height what
  i=0
  until load_shot && [ "$w" = "$1" ] && [ "$h" = "$2" ]; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "$3: the window is ${w:-?} x ${h:-?}"
    sleep 0.1
  done
}

# Waits up to 10 s for a rectangle to show a colour (or, with "!", not to).
wait_rect() {  # x y width height colour [!] what
  i=0
  while :; do
    if load_shot; then
      c=$(colours "$1" "$2" "$3" "$4") || c=""  # a picture of another size
      case " $c" in
        *" $5 "*) [ "$6" != "!" ] && return 0 ;;
        *) [ "$6" = "!" ] && return 0 ;;
      esac
    fi
    i=$((i + 1))
    [ $i -lt 100 ] || fail "$7: ($1, $2) ${3}x$4 shows ${c:-nothing}"
    sleep 0.1
  done
}

# Scale 1 on a 1024 x 768 screen: the page, then the page and the panel.
wait_size 640 400 "the window at start"
window=$(xdotool search --sync --onlyvisible --name 'VORDANE$' | head -n 1)
# A window only just mapped may not take the focus yet.
i=0
until xdotool windowfocus --sync "$window" 2>/dev/null; do
  i=$((i + 1))
  [ $i -lt 50 ] || fail "the window did not take the focus"
  sleep 0.1
done
xdotool key F11
wait_size 848 400 "the panel beside the page"
# Voice 0's scope, right of the page: the upper half of its wave area (a
# silent voice draws its middle line alone).
scope0="$((640 + 8 + 2)) 4 96 18"
wait_rect $scope0 $LIGHTGREEN ! "voice 0's scope before a note"

# Waits up to 10 s for the window, as the X server shows it, to be the
# picture the editor drew last: only the parts that changed are sent to it.
# The scopes of a held note move a little every frame, so the editor is
# stopped while the two are compared (and looked at again if it stopped
# between drawing and sending).
wait_seen_as_drawn() {  # what
  i=0
  while :; do
    kill -STOP "$editor"
    sleep 0.1
    d=$(python3 "$here/xpage.py" differ "$window" "$shot") || d="?"
    kill -CONT "$editor"
    [ "$d" = 0 ] && return 0
    i=$((i + 1))
    [ $i -lt 30 ] || fail "$1: $d pixels of the window differ from the picture drawn"
    sleep 0.2
  done
}

# A held note on voice 0: a note key in order mode sounds instrument 0.
xdotool key q
wait_rect $scope0 $LIGHTGREEN "" "voice 0's scope while its note sounds"
cp "$work/now.ppm" "$work/playing.ppm"
wait_seen_as_drawn "the held note's scope"

# Muted: the trace goes grey.
xdotool key alt+m
wait_rect $scope0 $LIGHTGREEN ! "voice 0's scope, muted"
xdotool key alt+m

xdotool key F11
wait_size 640 400 "the panel gone"
wait_seen_as_drawn "the page alone again"

# Ended before the display goes: a display lost under it ends the editor
# at once, its threads left as they are.
kill "$editor"
wait_editor_end

[ -n "${SCOPES_SHOT:-}" ] && cp "$work/playing.ppm" "$SCOPES_SHOT"
echo "sdl scope panel under Xvfb: ok"
