#!/bin/sh
# A MIDI keyboard on JACK plays into the terminal host: a JACK server on its
# dummy driver, the editor in tmux with its sound recorded through SDL's disk
# audio driver, one sender on the editor's port VORDANE and one offering a
# port that the editor was told to connect to (--midi=NAME). The cells and
# the recording must show the notes: A of octave 4 at 439.2 Hz (F-number 579
# at block 4) for MIDI note 69. Besides: the line on stderr without any MIDI
# system, --midi=none, and a --midi=NAME that no port has.
# Usage: midi_jack_test.sh BUILD_DIR   (exit 77: no jackd, tmux or python3)
set -eu

. "$(dirname "$0")/../preamble.sh"
need jackd jack_wait jack_lsp tmux python3
build=$(cd "$1" && pwd)
[ -x "$build/vordane" ] && [ -x "$build/midi_send" ] || { echo "no vordane or midi_send in $build"; exit 1; }

sock="$work/tmux.sock"
jack=""
sender=""
cleanup() {
  exec 3>&-
  tmux -S "$sock" kill-server >/dev/null 2>&1 || true
  [ -n "$sender" ] && kill "$sender" 2>/dev/null && wait "$sender" 2>/dev/null || true
  [ -n "$jack" ] && kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
export LC_ALL=C.UTF-8
# A server of this test's own, whatever else runs on the machine.
export JACK_DEFAULT_SERVER="vordane-test-$$"
export JACK_NO_AUDIO_RESERVATION=1

pane=midi  # the session looked at
fail_detail() {
  echo "--- pane:"
  tmux -S "$sock" capture-pane -p -J -t $pane 2>/dev/null || true
  echo "--- editor's stderr:"
  cat "$work/stderr" "$work/$pane.err" 2>/dev/null || true
}

# Waits up to 30 s (a loaded machine) for a line of the pane to begin with
# the text.
wait_for() {
  i=0
  while ! tmux -S "$sock" capture-pane -p -J -t $pane | grep -q "^$1"; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "no line begins with \"$1\""
    sleep 0.1
  done
}

quit() {
  tmux -S "$sock" send-keys -t $pane M-x
  sleep 0.3
  tmux -S "$sock" send-keys -t $pane y
  i=0
  until tmux -S "$sock" capture-pane -p -J -t $pane | grep -q "status=0"; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "the editor did not quit"
    sleep 0.1
  done
}

# A silent editor with the options given, in a session of its name, its
# stderr in NAME.err; the check runs while it runs, then it quits.
quick() {  # name check options...
  pane=$1 check=$2
  shift 2
  mkdir -p "$work/$pane"
  tmux -S "$sock" -f /dev/null new-session -d -s $pane -x 80 -y 50 3>&- \
    "cd '$work/$pane' && env TERM=tmux-256color VORDANE_DIR='$work/$pane' '$build/vordane' --ui=tty --audio=none \
     --card=none $* SONG 2>'$work/$pane.err'; echo \"status=\$?\"; sleep 600"
  wait_for "  Tempo: 7"
  # The port may come a moment after the screen.
  i=0
  until eval "$check"; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "$check"
    sleep 0.1
  done
  quit
  pane=midi
}

# No MIDI system (this machine may have an ALSA sequencer, though).
if [ ! -e /dev/snd/seq ]; then
  quick alone true
  grep -qx "vordane: no MIDI input: neither an ALSA sequencer nor a JACK server is there." "$work/alone.err" ||
    fail "no line about the missing MIDI system: $(cat "$work/alone.err")"
fi

# A server that hangs while it starts (JACK servers share one registry in
# /dev/shm, and another starting at the same moment can stall it) is
# started again.
tries=0
while :; do
  jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jack=$!
  jack_wait -w -t 15 >/dev/null 2>&1 && break
  kill "$jack" 2>/dev/null && wait "$jack" 2>/dev/null || true
  jack=""
  tries=$((tries + 1))
  [ $tries -lt 3 ] || { cat "$work/jackd.log"; fail "the JACK server did not start"; }
done

# The keyboard the editor connects to: its messages come through a pipe.
mkfifo "$work/keys"
exec 3<>"$work/keys"
"$build/midi_send" offer keyboard <"$work/keys" >"$work/offer.out" 2>"$work/offer.err" 3>&- &
sender=$!
i=0
until grep -q ready "$work/offer.out"; do
  i=$((i + 1))
  [ $i -lt 300 ] || fail "the offering sender did not start"
  sleep 0.1
done

# Nothing else may hold the pipe open: its end is the sender's end.
tmux -S "$sock" -f /dev/null new-session -d -s midi -x 80 -y 50 3>&- \
  "cd '$work' && env TERM=tmux-256color VORDANE_DIR='$work' SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='$work/sound.raw' \
   '$build/vordane' --ui=tty --card=sbpro --midi=vordane-test:keyboard --midi-velocity SONG 2>'$work/stderr'; \
   echo \"status=\$?\"; sleep 600"
wait_for "  Tempo: 7"
i=0
until jack_lsp 2>/dev/null | grep -qx "VORDANE:VORDANE"; do
  i=$((i + 1))
  [ $i -lt 300 ] || fail "the editor offers no port VORDANE on JACK"
  sleep 0.1
done
[ ! -s "$work/stderr" ] || fail "the editor complained"

# The bank's Piano into instrument 0, then pattern mode.
tmux -S "$sock" send-keys -t midi F2 BSpace Enter
wait_for " 00 Piano"
# Pattern mode looks as instrument mode does here: give the key time, as a
# note arriving first would be heard and not entered.
tmux -S "$sock" send-keys -t midi F1
sleep 1.5

# Note 69 at velocity 100 to the port VORDANE: A of octave 4 in row 0, volume
# round(27 * 63 / 126) = 0E.
echo "90 45 64" | "$build/midi_send" to VORDANE:VORDANE 3>&- || fail "no sending to VORDANE"
wait_for "     ··0EA 4 A 4"
sleep 1

# From the connected keyboard: two notes in one message by running status,
# and what must do nothing (a controller, a note-off, a note-on of velocity
# 0).
echo "90 48 7F 4A 50" >&3
echo "B0 07 64" >&3
echo "80 48 40" >&3
echo "90 4A 00" >&3
wait_for "     ··18D 5 D 5"
exec 3>&-
tmux -S "$sock" capture-pane -p -J -t midi | sed -n 18p | grep -q "^     ··00C 5 C 5" || fail "row 1 is not C of octave 5 at volume 00"
tmux -S "$sock" capture-pane -p -J -t midi | sed -n 20p | grep -q "^    ─·······─" || fail "row 3 is not empty"

quit

# --midi=none opens nothing; a NAME that no port has is said, and VORDANE is
# offered all the same.
quick none '! jack_lsp 2>/dev/null | grep -q VORDANE' --midi=none
! grep -q MIDI "$work/none.err" || fail "--midi=none complained: $(cat "$work/none.err")"
quick nosuch 'jack_lsp 2>/dev/null | grep -qx VORDANE:VORDANE' --midi=nosuch
grep -qx 'vordane: no MIDI port.s name contains "nosuch"; the port VORDANE is offered.' "$work/nosuch.err" ||
  fail "no line about the missing port: $(cat "$work/nosuch.err")"

# The first note in the recording: 16-bit stereo at the chip's rate.
python3 - "$work/sound.raw" <<'PY' || fail "the recording does not hold A of octave 4"
import struct, sys
data = open(sys.argv[1], "rb").read()
n = len(data) // 4
frames = struct.unpack("<%dh" % (2 * n), data[: 4 * n])
mono = [frames[2 * i] + frames[2 * i + 1] for i in range(n)]
onset = next((i for i, s in enumerate(mono) if abs(s) > 1000), None)
if onset is None:
    sys.exit("silent recording")
rate, size = 49716, 4096
w = mono[onset + 2000 : onset + 2000 + size + 400]
if len(w) < size + 400:
    sys.exit("the recording ends too soon")
def corr(lag):
    return sum(w[i] * w[i + lag] for i in range(size))
lags = range(rate // 1000, rate // 150)
c = {lag: corr(lag) for lag in lags}
best = max(lags[1:-1], key=lambda lag: c[lag])
a, b, d = c[best - 1], c[best], c[best + 1]
period = best + 0.5 * (a - d) / (a - 2 * b + d)
hz = rate / period
print("first note at %.2f s: %.1f Hz" % (onset / rate, hz))
sys.exit(0 if 437 < hz < 441.5 else "not 439.2 Hz")
PY
echo "MIDI through JACK into the terminal host: ok"
