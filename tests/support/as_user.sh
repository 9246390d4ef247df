#!/usr/bin/env bash
# Runs a test program as an ordinary user, so that what root may do anyway (write into
# read-only folders and files) is refused as it is for a player, and the tests of such
# refusals run wherever the suite runs, CI (which runs as root) included. As root, the
# program runs through setpriv as the user kelvadore-test, made on first use, with a home
# folder of its own and the configuration folder of the test (XDG_CONFIG_HOME) handed to
# it. As anyone else it just runs.
#
#   as_user.sh <program> [arguments...]
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi

user=kelvadore-test
# Tests started together may make the user at the same time: one wins, the others wait for
# the lock on the user list and find the user made.
for _ in $(seq 1 50); do
    id -u "$user" >/dev/null 2>&1 && break
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
        --shell /usr/sbin/nologin "$user" 2>/dev/null && break
    sleep 0.1
done
id -u "$user" >/dev/null 2>&1 || { echo "as_user.sh: could not make the user $user" >&2; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
chown "$user:" "$home"
if [ -n "${XDG_CONFIG_HOME:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME"
    chown -R "$user:" "$XDG_CONFIG_HOME"
fi

drop=(setpriv --reuid="$user" --regid="$user" --init-groups)
# A build folder below a folder only root may enter (a clone in /root) stays readable to
# the test: it may read and search any folder, and still writes only where the user may.
if ! "${drop[@]}" test -x "$1"; then
    echo "as_user.sh: $user can't reach $1; it runs with the right to read any file" >&2
    drop+=(--inh-caps=+dac_read_search --ambient-caps=+dac_read_search)
fi
status=0
env -u XDG_RUNTIME_DIR HOME="$home" USER="$user" LOGNAME="$user" "${drop[@]}" "$@" || status=$?
exit "$status"
