#!/usr/bin/env bash
# Runs scripts/setup.sh as a user without root and without sudo, with one package missing:
# it must fail, name the package, and say how to install it, without trying to install.
#
#   check_setup_without_root.sh <source-dir>
set -euo pipefail
src="$1"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A PATH with only what the script needs: no sudo, a user id that is not root, and a
# package list in which cmake is missing. apt-get records that it was called.
for tool in bash grep cat; do
    ln -s "$(command -v "$tool")" "$fake/$tool"
done
cat >"$fake/id" <<'SH'
#!/bin/bash
echo 1000
SH
cat >"$fake/dpkg-query" <<'SH'
#!/bin/bash
for last; do :; done
[ "$last" = cmake ] && exit 1
printf 'install ok installed'
SH
cat >"$fake/apt-get" <<SH
#!/bin/bash
touch "$fake/apt-get-called"
SH
chmod +x "$fake/id" "$fake/dpkg-query" "$fake/apt-get"

status=0
PATH="$fake" "$fake/bash" "$src/scripts/setup.sh" >"$fake/out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "setup.sh succeeded without root and sudo"
[ ! -e "$fake/apt-get-called" ] || fail "setup.sh ran apt-get without root"
grep -q "sudo is not available" "$fake/out" || fail "no word on sudo: $(cat "$fake/out")"
grep -q "as root" "$fake/out" || fail "does not say to run as root: $(cat "$fake/out")"
grep -q "apt-get install cmake$" "$fake/out" || fail "does not name the package: $(cat "$fake/out")"
if grep -q "command not found" "$fake/out"; then
    fail "a command was missing: $(cat "$fake/out")"
fi
echo "ok"
