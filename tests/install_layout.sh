#!/bin/sh
# Installs the build into a scratch DESTDIR with PREFIX /usr and checks what lands where.
set -eu
build=$1
manual=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
test -x "$dest/usr/bin/zandroft" || { echo "no binary in $dest/usr/bin"; exit 1; }
cmp "$manual" "$dest/usr/share/man/man1/zandroft.1" || { echo "manual page missing or different"; exit 1; }
echo "installed: usr/bin/zandroft usr/share/man/man1/zandroft.1"
