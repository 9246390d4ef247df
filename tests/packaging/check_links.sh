#!/usr/bin/env bash
# The program must start without the libraries of its plugins: neither it nor any library
# it loads at start may be Qt WebEngine (the advertisement strip's browser), Qt Multimedia
# (the sounds) or OpenCV (the maker's difference finder). Each plugin does link its own,
# and misses none.
#
#   check_links.sh <program> [<plugin>=<library it must link> ...]
set -euo pipefail
program="$1"
shift

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$program" ] || fail "no program at $program"
# Direct needs, as the link line left them in the file, and everything ld.so would load.
needed="$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')"
[ -n "$needed" ] || fail "readelf lists no libraries for $program"
loaded="$(ldd "$program")"
grep -q 'libQt6Widgets' <<<"$loaded" || fail "ldd output of $program looks wrong"
for heavy in webengine multimedia opencv pulse; do
    if grep -qi "$heavy" <<<"$needed$loaded"; then
        fail "$program links $heavy: $(grep -i "$heavy" <<<"$needed$loaded" | tr '\n' ' ')"
    fi
done

for arg in "$@"; do
    # A plugin this build does not make comes as an empty argument.
    [ -n "$arg" ] || continue
    plugin="${arg%%=*}"
    library="${arg#*=}"
    [ -f "$plugin" ] || fail "no plugin at $plugin"
    plugin_loads="$(ldd "$plugin")"
    grep -q "$library" <<<"$plugin_loads" || fail "$plugin does not link $library"
    if grep -q "not found" <<<"$plugin_loads"; then
        fail "$plugin misses libraries"
    fi
done
echo "the program links none of its plugins' libraries"
