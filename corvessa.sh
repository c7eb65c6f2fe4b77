#!/usr/bin/env bash
# The README's two commands:
#
#   ./corvessa.sh run     installs what is missing, builds, builds the sample book, starts the program on it
#   ./corvessa.sh test    installs what is missing, builds, runs every test
#
# A bare Debian machine has no `make`, so the Debian packages (make among them)
# come first, through scripts/install-deps.sh; then the make target of the same
# name does the rest. Run it as root or as a user who may use sudo.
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

cd "$(dirname "$0")"
bash scripts/install-deps.sh
status=0
make "$1" || status=$?
# Qt's own words for this case speak of reinstalling; the cause is simpler.
if [ "$status" -ne 0 ] && [ "$1" = run ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "corvessa.sh: there is no desktop to show the window on (DISPLAY is not set);" \
        "run it from a desktop session" >&2
fi
exit "$status"
