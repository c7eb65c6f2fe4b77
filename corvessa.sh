#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two commands:
#
#   ./corvessa.sh run     installs what is missing, builds, builds the sample book, starts the program on it
#   ./corvessa.sh test    installs what is missing, builds, runs every test
#
# A bare Debian machine has no `make`, so the Debian packages (make among them)
# come first, through scripts/install-deps.sh; then the make targets do the
# rest. Each step says one line; its whole output goes to a log under
# build/logs, which a failing step names. Run it as root or as a user who may
# use sudo.
set -euo pipefail

usage() {
    echo "Usage: ./corvessa.sh run|test" >&2
    echo "  run   build and start Corvessa on the sample book" >&2
    echo "  test  build and run every test" >&2
    exit "${1:-2}"
}

[ $# -eq 1 ] || usage
case "$1" in
run | test) ;;
-h | --help | help) usage 0 ;;
*) usage ;;
esac
what="$1"

cd "$(dirname "$0")"
# Said before anything else: without a display the window cannot be shown,
# and minutes of installing and building would end in Qt's own words.
if [ "$what" = run ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "corvessa.sh: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); run it from a desktop session" >&2
    exit 1
fi

logs=build/logs
mkdir -p "$logs"

# step "what it does" log-name command...: one line, the output in the log.
step() {
    local title="$1" log="$logs/$2.log"
    shift 2
    echo "corvessa.sh: $title"
    if ! "$@" >"$log" 2>&1; then
        echo "corvessa.sh: $title failed; the end of $log:" >&2
        tail -n 25 "$log" | sed 's/^/    /' >&2
        exit 1
    fi
}

step "installing the packages it needs" install bash scripts/install-deps.sh "$what"
step "configuring" configure make --no-print-directory configure DEPS="$what"
# The reader's build leaves the tests out.
target=build
[ "$what" = run ] && target=program
step "building" build make --no-print-directory "$target" DEPS="$what"

if [ "$what" = run ]; then
    step "building the sample book" book make --no-print-directory sample-book DEPS=run
    echo "corvessa.sh: starting Corvessa on books/psalms/vorlend.mdb"
    exec build/src/corvessa --book books/psalms/vorlend.mdb
fi

echo "corvessa.sh: running the tests (log $logs/test.log)"
status=0
make --no-print-directory test >"$logs/test.log" 2>&1 || status=$?
# CTest's summaries (one for the build, one for the sanitized build), and
# why a test was skipped.
grep -E 'tests passed|tests failed|The following tests (FAILED|did not run)|^[[:space:]]+[0-9]+ - |^build-package: skipped' "$logs/test.log" |
    sed 's/^/    /' || true
if [ "$status" -ne 0 ]; then
    echo "corvessa.sh: the tests failed; see $logs/test.log" >&2
    tail -n 25 "$logs/test.log" | sed 's/^/    /' >&2
fi
exit "$status"
