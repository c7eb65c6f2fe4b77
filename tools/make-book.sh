#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a book for Corvessa from the King James Version that Debian's
# bible-kjv package provides: "psalms" is the sample book (the 150 Psalms),
# "kjv" the whole text, the large book for benchmarks. One section per verse,
# the chapter number as its label, pages 1 to 305 by running length
# (docs/book-format.md). The King James text is in the public domain (first
# printed in 1611; the Crown's letters patent bind in the United Kingdom
# only), and so is the text of every book made here from it.
#
#   make-book.sh psalms|kjv <corvessa-book> <output.mdb>
#
# An existing book is kept as it is: it may hold a reader's notes.
set -euo pipefail

usage() {
    echo "Usage: make-book.sh psalms|kjv <corvessa-book> <output.mdb>" >&2
    exit 2
}
fail() {
    echo "make-book.sh: $*" >&2
    exit 1
}

[ $# -eq 3 ] || usage
kind="$1"
tool="$2"
output="$3"
case "$kind" in
psalms)
    range="Psalms1:1-Psalms150:6" first="Psa1:1" last="Psa150:6"
    title="The Psalms, King James Version (Debian's bible-kjv), one section per verse"
    ;;
kjv)
    range="Gen1:1-Rev22:21" first="Ge1:1" last="Rev22:21"
    title="The King James Version (Debian's bible-kjv), one section per verse"
    ;;
*) usage ;;
esac

if [ -e "$output" ] || [ -L "$output" ]; then
    echo "Keeping the existing book $output (it may hold notes; delete it to build it afresh)."
    exit 0
fi
[ -x "$tool" ] || fail "$tool is not an executable program; build corvessa-book first"
command -v bible >/dev/null 2>&1 ||
    fail "the 'bible' program is missing: install Debian's bible-kjv package (scripts/install-deps.sh does)"

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/corvessa-book.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bible -f "$range" >"$work/verses.txt" || fail "bible -f $range failed"
# bible quietly clamps references it does not know; make sure the text is whole.
got_first="$(head -n 1 "$work/verses.txt")"
got_last="$(tail -n 1 "$work/verses.txt")"
[ "${got_first%% *}" = "$first" ] && [ "${got_last%% *}" = "$last" ] ||
    fail "bible printed ${got_first%% *} to ${got_last%% *}, not $first to $last"

LC_ALL=C awk -v pages=305 -v title="$title" -f "$here/kjv-to-book.awk" "$work/verses.txt" >"$work/book.txt"
mkdir -p "$(dirname "$output")"
"$tool" "$work/book.txt" "$output"
