#!/bin/sh
# Fails when an include in src/ climbs: every #include "..." must point to the including file's
# own folder or to a floor below it. Usage: include_order.sh [SRC_DIR]
#
# The floors, from the ground up, are those of SRC_DIR/floors.txt, which CMakeLists.txt builds
# too: a folder that is neither there nor in the programs below is an error.
# Entry points may include everything: the files directly in src/ (main.cpp) and the folders
# of later programs named here.
programs="check"

set -eu
src=${1:-$(dirname "$0")/../src}
src=${src%/}
[ -d "$src" ] || { echo "include_order: no folder $src" >&2; exit 2; }
[ -f "$src/floors.txt" ] || { echo "include_order: no floor list $src/floors.txt" >&2; exit 2; }
floors=$(grep -v '^#' "$src/floors.txt" | xargs)
includes=$(mktemp)
trap 'rm -f "$includes"' EXIT

# The floor number of a folder: 1 at the ground, "top" for an entry point, nothing when unknown.
level() {
    n=0
    for f in $floors; do
        n=$((n + 1))
        [ "$f" = "$1" ] && { echo "$n"; return; }
    done
    for p in $programs; do
        [ "$p" = "$1" ] && { echo top; return; }
    done
    [ "$1" = . ] && echo top
    return 0
}

# The folder of a path relative to src/: its first part, or "." for a file directly in src/.
folder() {
    case $1 in
        */*) echo "${1%%/*}" ;;
        *) echo . ;;
    esac
}

describe() {
    [ "$1" = . ] && echo "an entry point" || echo "$1/"
}

failures=0
fail() {
    echo "$1" >&2
    failures=$((failures + 1))
}

files=$(cd "$src" && find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) | sed 's|^\./||' | LC_ALL=C sort)
for file in $files; do
    own=$(folder "$file")
    own_level=$(level "$own")
    if [ -z "$own_level" ]; then
        fail "src/$file: folder $own/ has no floor; place it in src/floors.txt"
        continue
    fi
    [ "$own_level" = top ] && continue
    dir=$(dirname "$file")
    # Every quoted include, as "line:path".
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$file" |
        sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' > "$includes" || true
    while IFS=: read -r line target; do
        # Found next to the including file first, as the compiler looks, then from src/.
        if [ -f "$src/$dir/$target" ]; then
            resolved=$(cd "$src" && realpath -m --relative-to=. "$dir/$target")
        elif [ -f "$src/$target" ]; then
            resolved=$(cd "$src" && realpath -m --relative-to=. "$target")
        else
            fail "src/$file:$line: includes \"$target\", which is not in src/"
            continue
        fi
        case $resolved in
            ../*) fail "src/$file:$line: includes \"$target\", which is outside src/"; continue ;;
        esac
        to=$(folder "$resolved")
        to_level=$(level "$to")
        if [ -z "$to_level" ]; then
            fail "src/$file:$line: includes \"$target\" from folder $to/, which has no floor"
        elif [ "$to_level" = top ] || [ "$to_level" -gt "$own_level" ]; then
            fail "src/$file:$line: includes \"$target\": $own/ may not include $(describe "$to"), which stands above it"
        fi
    done < "$includes"
done

if [ "$failures" -gt 0 ]; then
    echo "include_order: $failures fault(s); the floors from the ground up: $floors" >&2
    exit 1
fi
echo "include_order: every include in $src points down"
