#!/bin/sh
# lintian on the packages of the test build at its default level: any error or warning fails,
# with every tag shown. Exits 77 (skipped) where lintian is not installed.
set -eu
if ! command -v lintian >/dev/null 2>&1; then
    echo "SKIPPED: lintian is not installed (Debian: lintian)"
    exit 77
fi
for package in "$@"; do
    [ -f "$package" ] || { echo "FAILED: no package at $package"; exit 1; }
done
lintian --fail-on error,warning --tag-display-limit 0 --info "$@"
