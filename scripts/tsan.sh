#!/usr/bin/env bash
# Builds the editor with ThreadSanitizer and runs the threaded hosts' tests:
# the terminal host in tmux (with the wall clock, and playing through SDL's
# disk audio driver while keys arrive), and the window host under Xvfb (its
# scope panel too); and
# the tests that hand the CPU between the clock and the main flow (between
# keys, and while a save waits for the disk); and a render to a file, whose
# right chip is made on a thread of its own. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-tsan}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORDANE_SANITIZE=thread >/dev/null
cmake --build "$dir" -j"$(nproc)" --target vordane vordane-play pc_tests diskwait_tests vordane_writeshim board_tests

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# A report ends the editor at once with status 66 (the tests see a status
# other than 0) and is kept in $logs.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 log_path=$logs/tsan suppressions=$PWD/tests/tsan.supp"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null

failed=0
run() {  # script, and whether its own failure fails the run
  status=0
  sh "$1" "$dir" || status=$?
  case $status in
    0) echo "$1: ok" ;;
    77) echo "$1: skipped" ;;
    *) echo "$1: FAILED ($status)"; [ "$2" = strict ] && failed=1 ;;
  esac
}
run tests/host/tty_tmux.sh strict
run tests/robust/tty_play_tmux.sh strict
# Live play: the image handed to the timer handler while keys edit.
run tests/host/tty_live_tmux.sh strict
# A real chip board: the thread that drains its queue beside the clock.
if ! ctest --test-dir "$dir" -R "^(SerialBoard\\.|LptBoard\\.)" --output-on-failure >"$logs/board.log" 2>&1; then
  cat "$logs/board.log"
  echo "board tests: FAILED"
  failed=1
fi
# The window host, typing and playing a pattern while keys arrive.
run tests/host/sdl_window_test.sh strict
# The scope panel: the audio callback's frames for it while the window draws.
run tests/host/sdl_scopes_test.sh strict
# Signals that end the editor while it keeps its work, and the close button.
run tests/host/tty_keep_tmux.sh strict
run tests/host/sdl_close_test.sh strict
if "$dir/vordane-play" -o "$logs/demo.wav" songs/DEMO.QRX >"$logs/render.log" 2>&1; then
  echo "render: ok"
else
  cat "$logs/render.log"
  echo "render: FAILED"
  failed=1
fi
if ctest --test-dir "$dir" -R '^(Machine\.|DiskWait$|CardThread\.)' --output-on-failure >"$logs/ctest.log" 2>&1; then
  echo "CPU hand-over tests: ok"
else
  cat "$logs/ctest.log"
  echo "CPU hand-over tests: FAILED"
  failed=1
fi
if ls "$logs"/tsan* >/dev/null 2>&1; then
  cat "$logs"/tsan*
  echo "ThreadSanitizer reported the above"
  failed=1
fi
exit $failed
