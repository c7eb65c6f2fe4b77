#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the built program natively under a Wayland compositor: Weston's
# headless back end, in a runtime folder of its own, with Debian's qt6-wayland.
# Checks the first page, the application id the desktop matches the windows
# to its entry by, and an exit (by SIGTERM, as a logout sends it) that saves
# the settings; then runs the start-up tests (the splash, the main window, the
# no-book message) on the same compositor. The suite runs it as app.wayland.
#
#   scripts/wayland-check.sh [--skip-missing] [BUILD]      (default build)
#
# With --skip-missing (as the test suite runs it), a machine without weston or
# qt6-wayland skips the check (exit 77) instead of failing it.
set -euo pipefail

missing_status=1
if [ "${1:-}" = --skip-missing ]; then
    missing_status=77
    shift
fi
build="$(cd "${1:-build}" && pwd)"
say() { echo "wayland-check: $*"; }
fail() {
    say "FAIL: $*" >&2
    exit 1
}
missing() {
    say "$*" >&2
    exit "$missing_status"
}
command -v weston >/dev/null || missing "weston is not installed (apt-get install weston)"
[ -e /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so ] ||
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    missing "Qt's Wayland plugin is missing (apt-get install qt6-wayland)"

work="$(mktemp -d "${TMPDIR:-/tmp}/corvessa-wayland.XXXXXX")"
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/config" XDG_DATA_HOME="$HOME/data"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
weston --backend=headless-backend.so --socket=corvessa-check --width=1280 --height=1024 \
    >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 50); do
    [ -S "$XDG_RUNTIME_DIR/corvessa-check" ] && break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/corvessa-check" ] || fail "weston did not start: $(tail -3 "$work/weston.log")"
export WAYLAND_DISPLAY=corvessa-check QT_QPA_PLATFORM=wayland

printf '@page 1\n@section 1\nThe first page.\n@page 2\n@section 2\nThe second.\n' >"$work/book.txt"
"$build/tools/corvessa-book" "$work/book.txt" "$work/vorlend.mdb" >/dev/null

# The first page, and the application id every window carries.
out="$(WAYLAND_DEBUG=client timeout 60 "$build/src/corvessa" --quit-after-first-page "$work/vorlend.mdb" 2>"$work/debug.log")" ||
    fail "the program ended with status $? before its first page"
[[ "$out" == painted* ]] || fail "no first page: $out"
ids="$(grep -o 'set_app_id("[^"]*")' "$work/debug.log" | sort -u)"
[ "$ids" = 'set_app_id("org.corvessa.Corvessa")' ] || fail "application ids: ${ids:-none}"
say "first page painted natively; every window's app id is org.corvessa.Corvessa"

# An exit that saves: the settings file is written on the way out.
"$build/src/corvessa" "$work/vorlend.mdb" >"$work/run.log" 2>&1 &
pid=$!
sleep 3
kill -0 "$pid" 2>/dev/null || fail "the program ended by itself: $(tail -3 "$work/run.log")"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "ended with status $status on SIGTERM"
[ -s "$XDG_CONFIG_HOME/vorlend/vorlend.ini" ] || fail "no settings written on the way out"
say "SIGTERM ended it through its own shutdown; the settings were saved"

# The start-up tests: the splash, the main window and its message boxes.
CORVESSA_TEST_DATA="$build/tests/app" timeout 300 "$build/tests/app/tst_app" TestStartup >"$work/startup.log" 2>&1 ||
    fail "the start-up tests failed under Wayland: $(grep -E 'FAIL|Totals' "$work/startup.log" | head -5)"
say "start-up tests: $(grep Totals "$work/startup.log")"
