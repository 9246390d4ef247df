#!/usr/bin/env bash
# The core stays free of widgets: no source file of the core includes a Qt Widgets header
# or a header of the UI layer, and the command-line programs built on the core load no
# Qt Widgets.
#
#   check_core.sh <source root> <Qt Widgets include folder> <program>...
set -euo pipefail
root="$1"
widgets_include="$2"
shift 2

fail() { echo "FAIL: $*" >&2; exit 1; }

[ -d "$widgets_include" ] || fail "no Qt Widgets headers at $widgets_include"
# The core: every folder of src/ but the UI layer, the plugin implementations and the program.
core_files=()
while IFS= read -r -d '' file; do
    core_files+=("$file")
done < <(find "$root/src/base" "$root/src/store" "$root/src/pictures" "$root/src/scenes" \
    "$root/src/game" "$root/src/maker" "$root/src/photo" "$root/src/texts" "$root/src/plugins" \
    -maxdepth 1 \
    -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
[ ${#core_files[@]} -gt 20 ] || fail "found only ${#core_files[@]} core files under $root/src"

# Every header name Qt Widgets has, as <QtWidgets/X>, <X> or <QtWidgets>.
names="$(ls "$widgets_include" | grep -E '^Q[A-Za-z]+$' | paste -sd'|')"
pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"](QtWidgets(/[^>\"]*)?|(${names}))[>\"]"
ui_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(widgets/|game/ui/|maker/ui/)'
bad="$(grep -nE "$pattern|$ui_pattern" "${core_files[@]}" || true)"
[ -z "$bad" ] || fail "core files include widget headers:"$'\n'"$bad"

for program in "$@"; do
    [ -x "$program" ] || fail "no program at $program"
    loaded="$(ldd "$program")"
    grep -q 'libQt6Core' <<<"$loaded" || fail "ldd output of $program looks wrong"
    if grep -q 'libQt6Widgets' <<<"$loaded"; then
        fail "$program loads Qt Widgets"
    fi
done
echo "core: ${#core_files[@]} files without widgets; $# programs without Qt Widgets"
