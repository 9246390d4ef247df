#!/usr/bin/env bash
# Runs the test functions of a QtTest program that are not named: the long ones run as CTest
# entries of their own, side by side, and this runs the others, so that a function added
# later is run without being listed anywhere.
#
#   qtest_rest.sh <program> <function run apart>...
set -euo pipefail
program="$1"
shift
apart=" $* "
rest=()
while IFS= read -r function; do
    function="${function%()}"
    [ -n "$function" ] || continue
    case "$apart" in
        *" $function "*) ;;
        *) rest+=("$function") ;;
    esac
done < <("$program" -functions 2>/dev/null)
if [ "${#rest[@]}" -eq 0 ]; then
    echo "qtest_rest.sh: $program lists no functions beside those run apart" >&2
    exit 1
fi
exec "$program" "${rest[@]}"
