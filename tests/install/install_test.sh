#!/bin/sh
# The install as a user gets it: `cmake --install` with DESTDIR into a fresh
# prefix, the prefix moved, and every program run from there with a clean
# environment (nothing of the build on PATH, a new HOME); the manual pages,
# the desktop entry, the song type and the icons checked with the tools
# that read them.
# Usage: install_test.sh BUILD_DIR   (exit 77: a tool is missing, skipped)
set -eu

. "$(dirname "$0")/../preamble.sh"
need groff desktop-file-validate update-mime-database gio
build=$(cd "$1" && pwd)

DESTDIR="$work/stage" cmake --install "$build" --prefix /opt/vordane >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
# Moved: the programs find their data from where they are, not where they
# were meant to go.
mv "$work/stage/opt/vordane" "$work/prefix"
p=$work/prefix
home=$work/home
data=$home/.local/share/vordane
mkdir -p "$home" "$work/cwd"
run() {
  (cd "$work/cwd" && env -i PATH="$p/bin:/usr/bin:/bin" HOME="$home" LC_ALL=C.UTF-8 "$@")
}
headless() {
  printf '%s\n' "$1" >"$work/keys.txt"
  shift
  run vordane --ui=headless --card=none --keys="$work/keys.txt" --screen="$work/dump.txt" "$@" >"$work/out.txt" 2>&1
}

for program in vordane vordane-play vordane-compile opl2-render vordane-bank; do
  [ -x "$p/bin/$program" ] || fail "$program is not installed"
done

# With no song named the program gives its syntax message and touches no
# bank, installed or not.
headless "" || fail "the syntax message: exit $?"
grep -q SYNTAX "$work/out.txt" || fail "no syntax message: $(cat "$work/out.txt")"
[ ! -e "$data/VORDANE.DAT" ] || fail "a bank was made for the syntax message"

# The first start: the user's copy of the demo opens, and the editor finds
# the starter bank in the user's data directory (the bank browser shows its
# first instrument), never beside the program, though bin/ is writable.
headless "F2 Backspace" --demo || fail "the editor on the demo: exit $? $(cat "$work/out.txt")"
sed -n 1p "$work/dump.txt" | grep -q "File: DEMO" || fail "the demo is not open: $(sed -n 1p "$work/dump.txt")"
grep -q BassFing "$work/dump.txt" || fail "the bank browser shows no starter instrument"
cmp -s "$p/share/vordane/DEMO.QRX" "$data/DEMO.QRX" || fail "the user's demo is not the installed one"
cmp -s "$p/share/vordane/VORDANE.DAT" "$data/VORDANE.DAT" || fail "the user's bank is not the starter bank"
[ "$(ls "$p/bin" | wc -l)" -eq 5 ] || fail "bin/ holds more than the programs: $(ls "$p/bin")"

# What the user has stays theirs: a bank of one instrument and an edited
# demo are neither replaced by the installed files nor lost at the quit.
{ printf '\001\000'; tail -c +3 "$p/share/vordane/VORDANE.DAT" | head -c 19; } >"$work/one.dat"
cp "$work/one.dat" "$data/VORDANE.DAT"
printf 'QR' >>"$data/DEMO.QRX"
cp "$data/DEMO.QRX" "$work/demo.qrx"
headless 'Alt-X "y"' --demo || fail "the second start: exit $?"
grep -q Bye "$work/out.txt" || fail "no quit: $(cat "$work/out.txt")"
cmp -s "$work/one.dat" "$data/VORDANE.DAT" || fail "the user's bank was replaced"
cmp -s "$work/demo.qrx" "$data/DEMO.QRX" || fail "the user's demo was replaced"
[ "$(ls "$p/bin" | wc -l)" -eq 5 ] || fail "the quit wrote beside the program: $(ls "$p/bin")"

# As the desktop entry starts it on a chosen song: that song, not the demo.
mkdir -p "$work/songs"
cp "$p/share/vordane/DEMO.QRX" "$work/songs/Tune.QRX"
headless "" --demo "$work/songs/Tune.QRX" || fail "the editor on a chosen song: exit $?"
sed -n 1p "$work/dump.txt" | grep -q "File: Tune" || fail "the chosen song is not open: $(sed -n 1p "$work/dump.txt")"

# The tools, on the installed demo.
run vordane-play -o "$work/demo.wav" "$p/share/vordane/DEMO.QRX" || fail "vordane-play -o: exit $?"
[ "$(head -c 4 "$work/demo.wav")" = RIFF ] || fail "vordane-play wrote no WAV"
[ "$(wc -c <"$work/demo.wav")" -gt 4000000 ] || fail "the demo rendered to less than 20 s"
run vordane-compile "$p/share/vordane/DEMO.QRX" "$work/demo.img" || fail "vordane-compile: exit $?"
[ "$(wc -c <"$work/demo.img")" -eq 65520 ] || fail "the play image is not 65520 bytes"
printf 'w 20 01\nw 40 10\nw 60 F0\nw 80 77\nw A0 41\nw B0 32\ns 100\n' >"$work/tone.txt"
run opl2-render "$work/tone.txt" "$work/tone.s16" || fail "opl2-render: exit $?"
[ "$(wc -c <"$work/tone.s16")" -eq 200 ] || fail "opl2-render wrote not 100 samples"
run vordane-bank text "$p/share/vordane/starter-bank.txt" "$work/starter.dat" || fail "vordane-bank text: exit $?"
cmp -s "$work/starter.dat" "$p/share/vordane/VORDANE.DAT" || fail "vordane-bank text does not make the installed bank"
run vordane-bank list --bank "$work/starter.dat" | grep -q . || fail "vordane-bank list: nothing listed"

# A manual page for each program, rendering without a warning.
for program in $(ls "$p/bin"); do
  page=$p/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "no manual page for $program"
  warnings=$(gzip -dc "$page" | groff -man -ww -z 2>&1) || fail "$program.1 does not render"
  [ -z "$warnings" ] || fail "$program.1: $warnings"
done

# The desktop entry is valid and starts an installed program.
entry=$p/share/applications/vordane.desktop
said=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $said"
[ -z "$said" ] || fail "desktop-file-validate: $said"
exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$p/bin/$exec" ] || fail "the desktop entry runs $exec, which is not installed"

# The song type, as the desktop's file managers see it: *.QRX, and only in
# capitals.
update-mime-database "$p/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
mkdir -p "$work/types"
cp "$p/share/vordane/DEMO.QRX" "$work/types/SONG.QRX"
cp "$p/share/vordane/DEMO.QRX" "$work/types/song.qrx"
type_of() {
  env -i HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$p/share" \
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}
[ "$(type_of "$work/types/SONG.QRX")" = application/x-vordane-song ] ||
  fail "SONG.QRX is $(type_of "$work/types/SONG.QRX")"
[ "$(type_of "$work/types/song.qrx")" != application/x-vordane-song ] || fail "song.qrx is taken for a song"

# Each fixed-size icon is as large as its folder says.
for dir in "$p"/share/icons/hicolor/*x*; do
  size=${dir##*/}
  png=$dir/apps/vordane.png
  [ -f "$png" ] || fail "no $size icon"
  set -- $(od -An -tu1 -j16 -N8 "$png")
  [ "$(($1 << 24 | $2 << 16 | $3 << 8 | $4))x$(($5 << 24 | $6 << 16 | $7 << 8 | $8))" = "$size" ] ||
    fail "the $size icon is not $size"
done
[ -f "$p/share/icons/hicolor/scalable/apps/vordane.svg" ] || fail "no scalable icon"

echo "install: all checks passed"
