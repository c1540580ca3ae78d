#!/usr/bin/env bash
# The two commands against stand-ins: the run command builds the program's target alone, the
# test command builds everything and runs ctest. The scripts are copied into a work folder whose
# scripts/db, cmake, ctest, dpkg-query and locale only record their calls, so nothing is
# installed, built or served.
#   Scripts_test.sh <source root> <work folder>
set -euo pipefail
SRC="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK/root/scripts" "$WORK/bin" "$WORK/build" "$WORK/db"
cp "$SRC/scripts/common.sh" "$SRC/scripts/setup" "$SRC/scripts/run" "$SRC/scripts/test" "$WORK/root/scripts/"
LOG="$WORK/calls.log"
: >"$LOG"

stand_in() {
    printf '#!/usr/bin/env bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$LOG" "${2:-}" >"$3"
    chmod +x "$3"
}
stand_in db "mkdir -p \"\$KELMORA_DB_DIR\"; echo 4242 >\"\$KELMORA_DB_DIR/port\"; echo secret >\"\$KELMORA_DB_DIR/password\"" "$WORK/root/scripts/db"
stand_in cmake "" "$WORK/bin/cmake"
stand_in ctest "" "$WORK/bin/ctest"
stand_in dpkg-query "echo 'install ok installed'" "$WORK/bin/dpkg-query"
stand_in locale "echo pt_BR.utf8" "$WORK/bin/locale"
stand_in kelmora "" "$WORK/build/kelmora"
# The free space the build folder's disk reports: plenty, unless KELMORA_TEST_LIVRE_KIB says.
stand_in df "echo 'Filesystem 1024-blocks Used Available Capacity Mounted on'; echo \"/dev/x 1 1 \${KELMORA_TEST_LIVRE_KIB:-999999999} 1% /\"" "$WORK/bin/df"
touch "$WORK/build/build.ninja"

export PATH="$WORK/bin:$PATH"
export KELMORA_BUILD_DIR="$WORK/build"
export CCACHE_DIR="$WORK/ccache"
fail=0
expect() { # <what> <pattern>: the call log must hold a line matching the pattern
    if ! grep -qE -- "$2" "$LOG"; then
        echo "FAIL: $1 (no call matching '$2')"
        fail=1
    fi
}
refuse() { # <what> <pattern>: no line of the call log may match
    if grep -qE -- "$2" "$LOG"; then
        echo "FAIL: $1 (a call matches '$2')"
        fail=1
    fi
}

KELMORA_DB_DIR="$WORK/db" bash "$WORK/root/scripts/run" --arg >/dev/null
expect "the run command builds the program" "^cmake --build $WORK/build --target kelmora -- -j"
refuse "the run command builds nothing else" "^cmake --build $WORK/build( -- |$)"
expect "the run command starts the program" "^kelmora --arg$"
expect "the run command stops the server" "^db stop"
cat "$LOG" >"$WORK/run.log"

# A shared machine sets the build's job count.
: >"$LOG"
KELMORA_JOBS=3 KELMORA_DB_DIR="$WORK/db" bash "$WORK/root/scripts/run" >/dev/null
expect "the job count is the one asked for" "^cmake --build $WORK/build --target kelmora -- -j3$"
cat "$LOG" >>"$WORK/run.log"

: >"$LOG"
bash "$WORK/root/scripts/test" -R nothing >/dev/null
expect "the test command builds everything" "^cmake --build $WORK/build -- -j"
refuse "the test command names no target" "--target"
expect "the test command runs ctest" "^ctest --output-on-failure -j[0-9]+ -R nothing$"

# A disk too small for the build: a clear message before anything is configured or built.
: >"$LOG"
if KELMORA_TEST_LIVRE_KIB=1024 bash "$WORK/root/scripts/test" >"$WORK/disk.out" 2>&1; then
    echo "FAIL: the test command went on with 1 MiB free"
    fail=1
fi
grep -q "not enough free disk" "$WORK/disk.out" || { echo "FAIL: no message about the disk:"; cat "$WORK/disk.out"; fail=1; }
refuse "nothing is built on a full disk" "^cmake"

if [ $fail -ne 0 ]; then
    echo "calls of the run command:"; cat "$WORK/run.log"
    echo "calls of the test command:"; cat "$LOG"
    exit 1
fi
rm -rf "$WORK"
echo "ok"
