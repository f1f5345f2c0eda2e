#!/bin/sh
# Installs the build into a scratch DESTDIR with PREFIX /usr and checks what lands where.
# Usage: install_layout.sh BUILD_DIR DOC_DIR
set -eu
build=$1
doc=$2
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
for program in zandroft zandroft-check; do
    test -x "$dest/usr/bin/$program" || { echo "no $program in $dest/usr/bin"; exit 1; }
    cmp "$doc/$program.1" "$dest/usr/share/man/man1/$program.1" || { echo "manual page $program.1 missing or different"; exit 1; }
done
"$dest/usr/bin/zandroft-check" --version >/dev/null || { echo "the installed zandroft-check does not run"; exit 1; }
echo "installed: usr/bin/zandroft usr/bin/zandroft-check and their manual pages in usr/share/man/man1"
