#!/usr/bin/env bash
# Builds the editor and starts it on the demo song.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/vordane "$@" songs/DEMO
