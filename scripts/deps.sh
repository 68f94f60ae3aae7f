#!/usr/bin/env bash
# Installs the Debian packages that are missing, with sudo when not root.
#   scripts/deps.sh          what the programs need to build and run
#   scripts/deps.sh --tests  that, and what the tests need besides
# Another apt-get holding the lock is waited for, up to ten minutes.
set -euo pipefail
programs=(build-essential cmake pkg-config libncurses-dev libsdl2-dev libx11-dev libsndfile1-dev libsoxr-dev
          zlib1g-dev console-setup-linux librtmidi-dev)
tests=(googletest libgtest-dev libbenchmark-dev tmux xvfb xdotool openbox python3 clang
       libclang-rt-14-dev groff-base desktop-file-utils shared-mime-info libglib2.0-bin
       emscripten node-acorn brotli chromium chromium-driver python3-selenium jackd2)
tests+=(nettle-dev)  # SHA-256 for the chip's vectors
packages=("${programs[@]}")
[ "${1:-}" = "--tests" ] && packages+=("${tests[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${lock[@]}" install -y -qq "${missing[@]}"
