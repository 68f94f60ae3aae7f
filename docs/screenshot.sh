#!/bin/sh
# Makes docs/screenshot.png: the editor in its window under Xvfb, on the
# demo song when there is one, else on an empty song.
# Usage: docs/screenshot.sh BUILD_DIR   (needs Xvfb and python3)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)/vordane
song="$here/../songs/DEMO"
[ -f "$song.QRX" ] || song=SONG
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
until [ -s "$work/display" ]; do sleep 0.1; done
cp "$song.QRX" "$work/" 2>/dev/null || true
(cd "$work" && exec env DISPLAY=":$(cat "$work/display")" VORDANE_DIR="$work" VORDANE_SDL_SHOT="$work/shot.ppm" \
  "$bin" --ui=sdl --audio=none "$(basename "$song")" >/dev/null 2>&1) &
editor=$!
i=0
until [ -s "$work/shot.ppm" ]; do
  i=$((i + 1))
  [ $i -lt 100 ] || { echo "the window showed nothing"; exit 1; }
  sleep 0.1
done
sleep 1  # the whole first screen
kill $editor
python3 "$here/ppm2png.py" "$work/shot.ppm" "$here/screenshot.png"
echo "wrote $here/screenshot.png"
