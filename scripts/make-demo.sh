#!/usr/bin/env bash
# Types songs/demo.keys into the built editor (build/, or $BUILD_DIR) and
# writes what it saves to songs/DEMO.QRX. The song is made in a fresh
# directory, so an existing DEMO.QRX is not loaded underneath the keys, and
# on a copy of the starter bank, which the quit writes back.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp data/VORDANE.DAT "$work/"
VORDANE_DIR="$work" "$build/vordane" --ui=headless --card=none --keys=songs/demo.keys "$work/DEMO" >/dev/null
test -s "$work/DEMO.QRX"
cp "$work/DEMO.QRX" songs/DEMO.QRX
