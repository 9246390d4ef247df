#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the layout a desktop expects:
# the program with its store of puzzle sets, the command on PATH, the .desktop entry, the
# icons and the AppStream metainfo. Works offline.
#
#   check_install.sh <build-dir> <app-id>
set -euo pipefail
build="$1"
id="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

app="$prefix/lib/kelvadore"
[ -x "$app/kelvadore" ] || fail "no program in $app"
[ -L "$prefix/bin/kelvadore" ] || fail "bin/kelvadore is not a link"
[ "$(readlink -f "$prefix/bin/kelvadore")" = "$(readlink -f "$app/kelvadore")" ] ||
    fail "bin/kelvadore does not lead to the program"
if ldd "$app/kelvadore" | grep -q 'not found'; then
    fail "the installed program misses libraries"
fi
# The plugins beside the program, where it looks for them: the sounds, the finder, the photo
# painter and, when it was built, the strip's browser.
plugins=(kelvadore-sounds.so kelvadore-finder.so kelvadore-photo.so)
[ -f "$build/bin/kelvadore-adstrip.so" ] && plugins+=(kelvadore-adstrip.so)
for plugin in "${plugins[@]}"; do
    [ -f "$app/$plugin" ] || fail "no $plugin in $app"
    if ldd "$app/$plugin" | grep -q 'not found'; then
        fail "the installed $plugin misses libraries"
    fi
done
# The command-line maker beside it, on PATH too.
[ -x "$app/kelvadore-make" ] || fail "no kelvadore-make in $app"
[ "$(readlink -f "$prefix/bin/kelvadore-make")" = "$(readlink -f "$app/kelvadore-make")" ] ||
    fail "bin/kelvadore-make does not lead to the command-line maker"
if ldd "$app/kelvadore-make" | grep -q 'not found'; then
    fail "the installed kelvadore-make misses libraries"
fi
"$prefix/bin/kelvadore-make" --help | grep -q 'kelvadore-make' ||
    fail "kelvadore-make --help prints no usage"

# The store: every profile with both pictures, at least eight sets, nothing else.
sets=0
for dat in "$app"/bmp/*.dat; do
    [ -e "$dat" ] || break
    name="${dat%.dat}"
    [ -s "$name-1.jpg" ] && [ -s "$name-2.jpg" ] || fail "pictures of $dat missing"
    sets=$((sets + 1))
done
[ "$sets" -ge 8 ] || fail "only $sets puzzle sets installed"
extra="$(find "$app/bmp" -type f ! -name '*.dat' ! -name '*-1.jpg' ! -name '*-2.jpg' \
    ! -name .bundled-sets.manifest)"
[ -z "$extra" ] || fail "stray files in the store: $extra"

desktop="$prefix/share/applications/$id.desktop"
[ -f "$desktop" ] || fail "no $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -q '^Name\[zh_CN\]=' "$desktop" || fail "no Chinese name in $desktop"
grep -qx "Icon=$id" "$desktop" || fail "the icon of $desktop is not $id"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not in bin/"

for size in 16 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || fail "no icon $icon"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon has the wrong size"
done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no $metainfo"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"

# Installing again never replaces a set that was made or changed in the installed store,
# and puts back a bundled set that was removed.
first="$(ls "$app"/bmp/*.dat | head -n 1)"
last="$(ls "$app"/bmp/*.dat | tail -n 1)"
printf '12=100,100,300,300\r\n' >>"$first"
changed="$(sha256sum <"$first")"
printf 'made by a player' >"${first%.dat}-1.jpg"
rm "$last"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(sha256sum <"$first")" = "$changed" ] || fail "reinstalling replaced the changed set $first"
[ "$(cat "${first%.dat}-1.jpg")" = "made by a player" ] || fail "reinstalling replaced a picture of $first"
[ -s "$last" ] || fail "reinstalling did not put back $last"

echo "install layout in order: $sets puzzle sets"
