# Shared by the window tests (sourced after tests/preamble.sh): a display of
# our own under Xvfb, optionally a window manager, the editor in it, and
# clean-up; a failure shows the editor's stderr and stdout.
# Needs: $work and $bin (tests/preamble.sh).

xvfb="" wm="" editor="" helpers=""
x_cleanup() {
  for p in $editor $helpers $wm $xvfb; do kill "$p" 2>/dev/null || true; done
  editor="" helpers="" wm="" xvfb=""
}
trap 'x_cleanup; rm -rf "$work"' EXIT INT TERM

# Under the sanitizers: SDL's D-Bus library keeps memory to the end and is
# unloaded before the leak check can name it; leaks are not what these tests
# are about (the unit tests check them).
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export ASAN_OPTIONS

fail_detail() {
  for f in err out; do [ -s "$work/$f" ] && { echo "--- std$f:"; cat "$work/$f"; }; done
}

# Xvfb picks a free display number and tells it. Extra arguments go to Xvfb.
start_x() {  # WxH [Xvfb options...]
  size=$1
  shift
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  i=0
  until [ -s "$work/display" ]; do
    i=$((i + 1))
    [ $i -lt 100 ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
  done
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
}

# openbox, once it has taken the screen (it names itself on the root).
start_wm() {
  openbox --sm-disable >"$work/wm.log" 2>&1 &
  wm=$!
  i=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    i=$((i + 1))
    [ $i -lt 100 ] || { cat "$work/wm.log"; fail "openbox did not start"; }
    sleep 0.1
  done
}

# The editor on SONG in $work with no card; extra arguments are environment
# settings, $editor_args the editor's own options. Sets $window once the
# window is there.
start_editor() {
  (cd "$work" && exec env VORDANE_DIR="$work" SDL_AUDIODRIVER=dummy "$@" \
    "$bin" --ui=sdl --card=none ${editor_args:-} SONG >"$work/out" 2>"$work/err") &
  editor=$!
  window=$(xdotool search --sync --onlyvisible --name 'VORDANE$' | head -n 1)
  xdotool windowfocus --sync "$window"
}

# Waits up to 10 s for the editor to end by itself; its status in $status.
wait_editor_end() {
  i=0
  while kill -0 "$editor" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 100 ] || fail "the editor did not end"
    sleep 0.1
  done
  status=0
  wait "$editor" || status=$?
  editor=""
}
