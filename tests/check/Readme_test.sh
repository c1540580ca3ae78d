#!/usr/bin/env bash
# What the README names is there: every path under scripts/, data/, docs/, tests/, bench/ or src/
# exists in the source tree, every KELMORA_* variable is read somewhere in scripts/ or src/, and
# every menu path written as "Menu" > "Item" names captions that the program's sources hold.
#   Readme_test.sh <source root>
set -euo pipefail
SRC="$1"
README="$SRC/README.md"
fail=0
say() {
    echo "FAIL: $*"
    fail=1
}
[ -f "$README" ] || { echo "FAIL: no README.md in $SRC"; exit 1; }

# Paths: a name that starts one of the tree's folders, not inside a longer path (so the build
# folder's "build/tests/..." is not taken for the source's tests/). A trailing full stop, comma or
# colon is the sentence's; a "*" is a pattern that must match at least one file.
while IFS= read -r p; do
    p="${p%%[.,:;]}"
    p="${p%%[.,:;]}"
    [ -n "$p" ] || continue
    if [[ "$p" == *'*'* ]]; then
        # shellcheck disable=SC2206
        matches=("$SRC"/$p)
        [ -e "${matches[0]}" ] || say "the README names $p, which matches nothing"
    elif [ ! -e "$SRC/$p" ]; then
        say "the README names $p, which does not exist"
    fi
done < <(grep -oP '(?<![A-Za-z0-9_./-])(scripts|data|docs|tests|bench|src)/[A-Za-z0-9_./*-]*' "$README" | sort -u)

# Variables: each one read (named) by a script or by the program's code.
while IFS= read -r v; do
    if ! grep -rqw -- "$v" "$SRC/scripts" "$SRC/src"; then
        say "the README names $v, which nothing in scripts/ or src/ reads"
    fi
done < <(grep -oE 'KELMORA_[A-Z0-9_]*[A-Z0-9]' "$README" | sort -u)

# Menu paths: "A" > "B" [> "C" ...], also across a line break; each caption a string literal of
# the sources.
while IFS= read -r chain; do
    while IFS= read -r caption; do
        if ! grep -rqF --include='*.cpp' --include='*.h' -- "\"$caption\"" "$SRC/src"; then
            say "the README's menu path $chain names \"$caption\", which no source holds"
        fi
    done < <(grep -oP '"\K[^"]+(?=")' <<<"$chain" | grep -v '^ > $')
done < <(tr -s ' \n' '  ' <"$README" | grep -oP '"[^"]+"( > "[^"]+")+' | sort -u)

if [ $fail -ne 0 ]; then
    exit 1
fi
echo "ok"
