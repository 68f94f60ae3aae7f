#!/bin/sh
# The window's size and full screen on displays of several sizes, with a
# window manager (openbox) and without one: the window opens at the largest
# whole scale of the 640 x 400 page that fits the usable area (less a panel,
# less the manager's frame); Alt-Enter shows the page on the whole screen,
# with --scale=whole at the largest whole scale that fits, by default filling
# the screen's width or height; Alt-Enter again gives the window back as it
# was. A resized window rescales the page; any sequence of F11 and Alt-Enter
# comes back to the window's size. Looked at on the screen as the X server
# shows it.
# Usage: sdl_fit_test.sh BUILD_DIR   (exit 77: a tool is missing, skipped)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
. "$here/../preamble.sh"
need Xvfb xdotool xprop openbox python3
find_editor "$1"
. "$here/xsession.sh"

# The page as the screen shows it: $px $py $pw $ph, in $sw x $sh.
look() {
  set -- $(python3 "$here/xpage.py" page)
  [ $# -eq 6 ] || return 1
  px=$1 py=$2 pw=$3 ph=$4 sw=$5 sh=$6
}

# Waits up to 10 s until the page passes a check of its place.
wait_page() {  # check what
  i=0
  seen=nowhere
  while :; do
    if look; then
      eval "$1" && return 0
      seen="$pw x $ph at ($px, $py)"
    fi
    i=$((i + 1))
    [ $i -lt 100 ] || fail "$2: the page shows $seen"
    sleep 0.1
  done
}

# One display: the window's page size, then full screen's, and back.
try() {  # WxH wm|none panel-size window-WxH full-WxH
  start_x "$1"
  [ "$2" = wm ] && start_wm
  [ "$3" -gt 0 ] && { python3 "$here/xpage.py" panel "$3" & helpers=$!; sleep 0.3; }
  start_editor
  what="$1, $2, panel $3"
  panel=$3
  ww=${4%x*} wh=${4#*x} fw=${5%x*} fh=${5#*x}
  wait_page '[ $pw -eq $ww ] && [ $ph -eq $wh ] && [ $px -ge 0 ] && [ $py -ge 0 ] &&
             [ $((px + pw)) -le $sw ] && [ $((py + ph)) -le $((sh - panel)) ]' "$what: the window"
  wx=$px wy=$py
  xdotool key alt+Return
  wait_page '[ $pw -eq $fw ] && [ $ph -eq $fh ] && [ $px -eq $(((sw - pw) / 2)) ] && [ $py -eq $(((sh - ph) / 2)) ]' \
    "$what: full screen"
  xdotool key alt+Return
  wait_page '[ $pw -eq $ww ] && [ $ph -eq $wh ] && [ $px -eq $wx ] && [ $py -eq $wy ]' "$what: back from full screen"
  x_cleanup
}

#   display    manager panel window    full screen (--scale=whole)
editor_args=--scale=whole
try 1024x768  none    0     640x400   640x400
try 1600x1000 none    0     1280x800  1280x800
try 1920x1200 none    0     1920x1200 1920x1200
try 1920x1200 wm      0     1280x800  1920x1200  # the frame does not fit at scale 3
try 1600x1000 wm      300   640x400   1280x800   # the panel leaves 1600 x 700

editor_args=""

# Within 1 % of a length (at least a pixel).
near() {  # value want
  d=$(($1 - $2))
  [ ${d#-} -le $(($2 / 100 + 1)) ]
}

# Full screen fills the width or the height of the display, centred; with
# the scope panel (F11) the two do, the page its share of them.
try_fill() {  # WxH wm|none panel|-
  start_x "$1"
  [ "$2" = wm ] && start_wm
  start_editor
  what="$1, $2, $3: full screen"
  all=640
  [ "$3" = panel ] && { xdotool key F11; all=848; }
  xdotool key alt+Return
  wait_page 'cw=$((pw * all / 640))
             if [ $((sw * 400)) -le $((sh * all)) ]; then near $cw $sw; else near $ph $sh; fi &&
             near $px $(((sw - cw) / 2)) && near $py $(((sh - ph) / 2))' "$what"
  x_cleanup
}

try_fill 1024x768  none -
try_fill 1366x768  none -
try_fill 1920x1200 wm   -
try_fill 1366x768  wm   -
try_fill 1280x1024 none panel

# A click at full screen, between whole scales, on the centre of a cell of
# voice 2 (row 21) puts the cursor there: the note typed lands in it.
start_x 1366x768
start_editor
xdotool key F1 alt+Return
wait_page 'near $ph 768' "the page at full screen"
xdotool mousemove $((px + (20 * 8 + 4) * pw / 640)) $((py + (21 * 8 + 4) * ph / 400)) click 1
xdotool key e
i=0
until python3 "$here/xpage.py" cell 21 19 | grep -q 55ff55; do
  i=$((i + 1))
  [ $i -lt 100 ] || fail "the note is not in the cell clicked at: $(python3 "$here/xpage.py" cell 21 19)"
  sleep 0.1
done
x_cleanup

# A window resized by hand shows the page filling it.
for m in none wm; do
  start_x 1600x1000
  [ $m = wm ] && start_wm
  start_editor
  wait_page '[ $pw -eq 1280 ]' "$m: the window"
  xdotool windowsize "$window" 1000 700
  wait_page 'near $pw 1000 && near $ph 625' "$m: resized to 1000 x 700"
  xdotool windowsize "$window" 1500 600
  wait_page 'near $pw 960 && near $ph 600' "$m: resized to 1500 x 600"
  x_cleanup
done

# F11 on, Alt-Enter, F11 off, Alt-Enter: the window the page had, where it
# stood.
for m in none wm; do
  start_x 1600x1000
  [ $m = wm ] && start_wm
  start_editor
  wait_page '[ $pw -eq 1280 ] && [ $ph -eq 800 ]' "$m: the window"
  wx=$px wy=$py
  xdotool key F11
  wait_page '[ $pw -eq 640 ]' "$m: F11 on: the window with the panel at scale 1"
  xdotool key alt+Return
  wait_page '[ $pw -gt 1000 ]' "$m: full screen with the panel"
  xdotool key F11
  wait_page '[ $pw -eq 1600 ]' "$m: full screen without the panel"
  xdotool key alt+Return
  wait_page '[ $pw -eq 1280 ] && [ $ph -eq 800 ] && [ $px -eq $wx ] && [ $py -eq $wy ]' "$m: back to ($wx, $wy)"
  xdotool key F11 alt+Return alt+Return F11
  wait_page '[ $pw -eq 1280 ] && [ $ph -eq 800 ] && [ $px -eq $wx ] && [ $py -eq $wy ]' "$m: F11, full screen and back, F11"
  x_cleanup
done

echo "window size and full screen under Xvfb: ok"
