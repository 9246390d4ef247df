#!/usr/bin/env bash
# The program must start without the browser engine: neither it nor any library it loads
# at start may be a Qt WebEngine library (the engine comes with the strip's plugin, loaded
# once the window is on screen). The plugin itself does link the engine.
#
#   check_links.sh <program> [<plugin>]
set -euo pipefail
program="$1"
plugin="${2:-}"

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$program" ] || fail "no program at $program"
# Direct needs, as the link line left them in the file, and everything ld.so would load.
needed="$(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')"
[ -n "$needed" ] || fail "readelf lists no libraries for $program"
loaded="$(ldd "$program")"
if grep -qi 'webengine' <<<"$needed$loaded"; then
    fail "$program links Qt WebEngine: $(grep -i webengine <<<"$needed$loaded" | tr '\n' ' ')"
fi
grep -q 'libQt6Widgets' <<<"$loaded" || fail "ldd output of $program looks wrong"

if [ -n "$plugin" ]; then
    [ -f "$plugin" ] || fail "no plugin at $plugin"
    grep -q libQt6WebEngineWidgets <<<"$(ldd "$plugin")" || fail "$plugin does not link the engine"
    if grep -q "not found" <<<"$(ldd "$plugin")"; then
        fail "$plugin misses libraries"
    fi
fi
echo "the program links no browser engine"
