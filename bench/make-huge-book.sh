#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the benchmark's 8x book: the whole King James text of Debian's
# bible-kjv, repeated eight times, eight verses to a section (31,102
# sections, within the 32,767 a book may hold), the chapter of a section's
# first verse as its label, pages 1 to 305 by running length.
#
#   make-huge-book.sh <corvessa-book> <output.mdb>
#
# An existing book is kept as it is.
set -euo pipefail

[ $# -eq 2 ] || { echo "Usage: make-huge-book.sh <corvessa-book> <output.mdb>" >&2; exit 2; }
tool="$1"
output="$2"
if [ -e "$output" ]; then
    echo "Keeping the existing book $output (delete it to build it afresh)."
    exit 0
fi
[ -x "$tool" ] || { echo "make-huge-book.sh: $tool is not an executable program" >&2; exit 1; }
command -v bible >/dev/null 2>&1 || { echo "make-huge-book.sh: the 'bible' program (bible-kjv) is missing" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/corvessa-huge.XXXXXX")"
trap 'rm -rf "$work"' EXIT

bible -f "Gen1:1-Rev22:21" >"$work/verses.txt"
[ "$(wc -l <"$work/verses.txt")" -eq 31102 ] || { echo "make-huge-book.sh: bible printed an incomplete text" >&2; exit 1; }
for _ in 1 2 3 4 5 6 7 8; do cat "$work/verses.txt"; done >"$work/eight.txt"

LC_ALL=C awk -v per=8 -v pages=305 '
    {
        sub(/\r$/, "")
        space = index($0, " ")
        reference = substr($0, 1, space - 1)
        body = substr($0, space + 1)
        sub(/^[ \t]+/, "", body)
        sub(/[ \t]+$/, "", body)
        n = int(count / per)
        if (count % per == 0) {
            match(reference, /[0-9]+:/)
            label[n] = substr(reference, RSTART, RLENGTH - 1) + 0
            text[n] = body
        } else {
            text[n] = text[n] " " body
        }
        count++
    }
    END {
        sections = int((count + per - 1) / per)
        for (i = 0; i < sections; i++)
            total += length(text[i])
        print "# The King James Version (Debian'"'"'s bible-kjv) eight times over, " per " verses to a section."
        page = 0
        chapter = ""
        for (i = 0; i < sections; i++) {
            at = 1 + int(pages * before / total)
            if (at != page) { print "@page " at; page = at }
            if (label[i] "" != chapter) { print "@section " label[i]; chapter = label[i] "" }
            body = text[i]
            if (body ~ /^[@#]/)
                body = "@" body
            print body
            before += length(text[i])
        }
    }' "$work/eight.txt" >"$work/book.txt"
mkdir -p "$(dirname "$output")"
"$tool" "$work/book.txt" "$output"
