#!/bin/sh
# Makes docs/labels.png: the editor's window under Xvfb on the demo song in
# pattern mode, a block marked, the parts of the screen named around it
# (docs/labels.py, in the console font the window uses).
# Usage: docs/labels.sh BUILD_DIR   (needs Xvfb, xdotool, python3 and the
# console fonts)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)/vordane
font=/usr/share/consolefonts/Uni2-VGA8.psf.gz
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
editor=""
trap 'kill $editor $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
until [ -s "$work/display" ]; do sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
cp "$here/../songs/DEMO.QRX" "$work/"
(cd "$work" && exec env VORDANE_DIR="$work" VORDANE_SDL_SHOT="$work/shot.ppm" \
  "$bin" --ui=sdl --audio=none --midi=none DEMO >/dev/null 2>&1) &
editor=$!
window=$(xdotool search --sync --onlyvisible --name '^Vordane$' | head -n 1)
xdotool windowfocus --sync "$window"
# Pattern mode on voice 4, which plays in the first pattern; rows 2 to 5
# marked as the block, the cursor on its last row.
xdotool key F1 Right Right Right Right Down Down alt+b Down Down Down alt+e
sleep 1
cp "$work/shot.ppm" "$work/now.ppm"
python3 "$here/labels.py" "$work/now.ppm" "$font" "$here/labels.png"
echo "wrote $here/labels.png"
