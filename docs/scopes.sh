#!/bin/sh
# Makes docs/scopes.png: the editor's window under Xvfb with the scope panel
# beside the page, the demo song playing (SDL's dummy audio device calls back
# as a real one does, so the scopes show what it was given).
# Usage: docs/scopes.sh BUILD_DIR [SECONDS]   (needs Xvfb, xdotool and python3)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)/vordane
secs=${2:-7}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
editor=""
trap 'kill $editor $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
until [ -s "$work/display" ]; do sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
cp "$here/../songs/DEMO.QRX" "$work/"
(cd "$work" && exec env VORDANE_DIR="$work" VORDANE_SDL_SHOT="$work/shot.ppm" SDL_AUDIODRIVER=dummy \
  "$bin" --ui=sdl --card=sbpro --midi=none DEMO >/dev/null 2>&1) &
editor=$!
window=$(xdotool search --sync --onlyvisible --name '^Vordane$' | head -n 1)
xdotool windowfocus --sync "$window"
xdotool key F11
sleep 0.5
xdotool key F5
sleep "$secs"
cp "$work/shot.ppm" "$work/now.ppm"
python3 "$here/ppm2png.py" "$work/now.ppm" "$here/scopes.png"
echo "wrote $here/scopes.png"
