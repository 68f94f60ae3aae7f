# Shared by the terminal tests in tmux (sourced after tests/preamble.sh): a
# tmux server of the test's own, its panes read and waited on, and the pane
# shown when the test fails (fail WHAT SESSION).
# Needs: $work (tests/preamble.sh). $wait_tenths, if set, is how long
# wait_for waits, in tenths of a second (10 s unless set).

sock="$work/tmux.sock"
# An editor still running when the server goes gets SIGHUP and writes its
# recovery copy into $work on its way out: removal waits for it.
trap 'tmux -S "$sock" kill-server >/dev/null 2>&1 || true; rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work"; }' EXIT INT TERM
export LC_ALL=C.UTF-8

fail_detail() {  # what session
  echo "--- pane:"
  tmux -S "$sock" capture-pane -p -J -t "$2" 2>/dev/null || true
}

pane() { tmux -S "$sock" capture-pane -p -J -t "$1"; }

# Waits for text to appear in the pane (or, with "!", to go).
wait_for() {  # session text [!]
  i=0
  while :; do
    if pane "$1" | grep -qF -- "$2"; then [ "${3:-}" != "!" ] && return 0; else [ "${3:-}" = "!" ] && return 0; fi
    i=$((i + 1))
    [ $i -lt "${wait_tenths:-100}" ] || fail "\"$2\" did not ${3:+go}${3:-appear}" "$1"
    sleep 0.1
  done
}
