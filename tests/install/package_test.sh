#!/bin/sh
# The Debian package: its fields and dependencies (dpkg-deb --info), the
# files it holds (--contents), and its programs run from the unpacked tree
# with the version the package says.
# Usage: package_test.sh PACKAGE.deb
set -eu
deb=$1
. "$(dirname "$0")/../preamble.sh"

dpkg-deb --info "$deb" >"$work/info"
cat "$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[ "$(field Package)" = vordane ] || fail "Package: $(field Package)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -n "$(field Description)" ] || fail "no Description"
grep -q '^  [A-Za-z]' "$work/info" || fail "no long description"
# The console fonts, and what dpkg-shlibdeps found the programs link.
for dep in console-setup-linux libc6 libstdc++6 libsdl2-2.0-0 libncursesw6 libsndfile1 libsoxr0 zlib1g librtmidi6; do
  field Depends | tr ',' '\n' | grep -q "^ *$dep\( \|$\)" || fail "Depends lacks $dep: $(field Depends)"
done

dpkg-deb --contents "$deb" | awk '{print $6}' >"$work/contents"
cat "$work/contents"
grep -v '^\./usr/' "$work/contents" && fail "files outside /usr"
for file in bin/vordane bin/vordane-play bin/vordane-compile bin/opl2-render bin/vordane-bank \
            share/vordane/DEMO.QRX share/vordane/VORDANE.DAT share/applications/vordane.desktop \
            share/mime/packages/vordane.xml share/icons/hicolor/scalable/apps/vordane.svg \
            share/icons/hicolor/48x48/apps/vordane.png share/doc/vordane/copyright; do
  grep -qx "\./usr/$file" "$work/contents" || fail "the package lacks /usr/$file"
done
for program in vordane vordane-play vordane-compile opl2-render vordane-bank; do
  grep -qx "\./usr/share/man/man1/$program\.1\.gz" "$work/contents" || fail "no manual page for $program"
done

# The version is CMake's, as the programs print it.
dpkg-deb -x "$deb" "$work/root"
said=$("$work/root/usr/bin/vordane" --version)
[ "$said" = "vordane $(field Version)" ] || fail "the package is $(field Version), the editor says '$said'"
echo "package: all checks passed"
