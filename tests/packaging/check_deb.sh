#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks what it holds:
# everything under /usr, the program, its plugin, the bundled sets, the command on PATH,
# the desktop entry, icons, metainfo and the copyright file, and dependencies computed
# from the binaries; then runs lintian on it, which must report no error. Skipped (exit
# code 77) where dpkg-deb is missing.
#
#   check_deb.sh <build-dir> <app-id> <version>
set -euo pipefail
build="$1"
id="$2"
version="$3"

command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb missing: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# The bundled sets have Chinese file names, which cpack's archive writer takes only in a
# UTF-8 locale; a minimal system sets none. C.UTF-8 is always there.
export LC_ALL=C.UTF-8

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; }

deb="$out/kelvadore_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$out")"

files="$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||')"
echo "$files"

outside="$(grep -v -e '^/usr' -e '^/$' -e '^$' <<<"$files" || true)"
[ -z "$outside" ] || fail "files outside /usr: $outside"

expect=(
    /usr/games/kelvadore
    /usr/lib/kelvadore/kelvadore
    /usr/lib/kelvadore/kelvadore-sounds.so
    /usr/lib/kelvadore/kelvadore-finder.so
    /usr/lib/kelvadore/kelvadore-photo.so
    /usr/share/applications/$id.desktop
    /usr/share/metainfo/$id.metainfo.xml
    /usr/share/icons/hicolor/48x48/apps/$id.png
    /usr/share/icons/hicolor/256x256/apps/$id.png
    /usr/share/doc/kelvadore/copyright
    /usr/share/doc/kelvadore/changelog.gz
    /usr/share/man/man6/kelvadore.6.gz
    /usr/share/man/man6/kelvadore-make.6.gz
)
[ -f "$build/bin/kelvadore-adstrip.so" ] && expect+=(/usr/lib/kelvadore/kelvadore-adstrip.so)
[ -x "$build/bin/kelvadore-make" ] && expect+=(/usr/games/kelvadore-make /usr/lib/kelvadore/kelvadore-make)
for f in "${expect[@]}"; do
    grep -qx "$f" <<<"$files" || fail "the package lacks $f"
done
sets="$(grep -c '^/usr/lib/kelvadore/bmp/.*\.dat$' <<<"$files" || true)"
[ "$sets" -ge 8 ] || fail "only $sets puzzle sets in the package"

# The command on PATH (Debian keeps games in /usr/games) leads to the program.
link="$(dpkg-deb -c "$deb" | awk '$6 == "./usr/games/kelvadore" { print $8 }')"
[ "$link" = "../lib/kelvadore/kelvadore" ] || fail "/usr/games/kelvadore leads to '$link'"

control="$(dpkg-deb -f "$deb")"
echo "$control"
grep -qx 'Package: kelvadore' <<<"$control" || fail "wrong package name"
grep -qx "Version: $version" <<<"$control" || fail "wrong version"
grep -qx 'Architecture: amd64' <<<"$control" || fail "wrong architecture"
depends="$(sed -n 's/^Depends: //p' <<<"$control")"
for lib in libqt6widgets6 libc6 libqt6multimedia6 libopencv-imgproc; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if [ -f "$build/bin/kelvadore-adstrip.so" ]; then
    grep -q libqt6webenginewidgets6 <<<"$depends" || fail "Depends lacks the browser engine"
fi

dpkg-deb -x "$deb" "$out/root"
grep -q 'GPL-3.0-or-later' "$out/root/usr/share/doc/kelvadore/copyright" ||
    fail "the copyright file names no licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' \
    "$out/root/usr/share/metainfo/$id.metainfo.xml" || fail "the metainfo names no licence"
# Debian's own checks: any error fails the test; warnings are shown.
command -v lintian >/dev/null 2>&1 || fail "lintian is missing: scripts/setup.sh installs it"
lintian --fail-on error --no-tag-display-limit "$deb" >"$out/lintian.log" 2>&1 || {
    cat "$out/lintian.log" >&2
    fail "lintian reports errors"
}
cat "$out/lintian.log"
echo "package in order: $(basename "$deb"), $sets puzzle sets"
