#!/usr/bin/env bash
# Builds the editor for the browser with Debian's emscripten into build-web/
# and serves the page at http://127.0.0.1:8080/ (Ctrl-C stops the server),
# as a static host would: without isolation headers (the page's service
# worker adds them).
#   scripts/web.sh [--port N]     build, then serve on port N
#   scripts/web.sh --headers      serve with the isolation headers
#   scripts/web.sh --build-only   build only: the page is build-web/site/
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
serve=1
plain=--plain
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }; port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    --build-only) serve=0; shift ;;
    --headers) plain=; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$port'" >&2; exit 2 ;; esac

scripts/deps.sh --tests
# The compiler's own JavaScript needs Debian's node modules (acorn), which a
# node from elsewhere does not look for; its cache is the package's, fixed.
export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
unset EM_CACHE
out=build-web
mkdir -p "$out"
if ! emcmake cmake -S src/host/web -B "$out/cmake" -DCMAKE_BUILD_TYPE=Release >"$out/configure.log" 2>&1; then
  cat "$out/configure.log" >&2
  exit 1
fi
cmake --build "$out/cmake" -j"$(nproc)"

# The window's glyphs, made natively by the window's own font code.
font_sources=(src/host/web/fontdump.cpp src/host/font.cpp src/host/cp437.cpp src/pc/safefile.cpp)
if [ ! -x "$out/fontdump" ] || [ -n "$(find "${font_sources[@]}" src/host/font.h src/host/host.h -newer "$out/fontdump")" ]; then
  c++ -std=c++20 -O2 -Wall -Wextra -Werror -Isrc "${font_sources[@]}" -lz -o "$out/fontdump"
fi
# The compiler's stat gives whole seconds, its file system keeps
# milliseconds: without them a recovery copy written in the second of the
# song's save is not newer than the song.
stat_s='HEAP32[buf+64>>2]=stat.mtime.getTime()/1e3|0;HEAP32[buf+68>>2]=0;'
stat_ms='HEAP32[buf+64>>2]=stat.mtime.getTime()/1e3|0;HEAP32[buf+68>>2]=stat.mtime.getTime()%1e3*1e6;'
if grep -qF "$stat_s" "$out/cmake/vordane.js"; then
  python3 - "$out/cmake/vordane.js" "$stat_s" "$stat_ms" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path).read()
open(path, "w").write(text.replace(old, new))
PY
elif ! grep -qF "$stat_ms" "$out/cmake/vordane.js"; then
  echo "web.sh: the compiler's stat is not the one known here: file times would be whole seconds" >&2
  exit 1
fi
site=$out/site
rm -rf "$site.new"
mkdir -p "$site.new"
"$out/fontdump" "$site.new/font.bin"
cp "$out/cmake/vordane.js" "$out/cmake/vordane.wasm" "$out/cmake/vordane.worker.js" \
   src/host/web/index.html src/host/web/page.js src/host/web/worklet.js src/host/web/sw.js \
   src/host/web/manifest.webmanifest "$site.new/"
cp dist/icons/vordane.svg "$site.new/icon.svg"
cp dist/icons/256x256/vordane.png "$site.new/icon-256.png"
# Copies a server may send compressed (serve.py does): the same files with
# a fraction of the bytes to move.
for f in "$site.new"/*.js "$site.new"/*.wasm "$site.new"/*.html "$site.new"/*.bin \
         "$site.new"/*.webmanifest "$site.new"/*.svg; do
  gzip -9 -n -k "$f"
  brotli -q 11 -k "$f"
done
rm -rf "$site"
mv "$site.new" "$site"
echo "The page: $site/ ($(du -cb "$site"/*.js "$site"/*.wasm | tail -n 1 | cut -f1) bytes of script and WebAssembly, $(du -cb "$site"/*.js.br "$site"/*.wasm.br | tail -n 1 | cut -f1) as brotli)"
[ "$serve" = 1 ] || exit 0
exec python3 src/host/web/serve.py --port "$port" $plain "$site"
