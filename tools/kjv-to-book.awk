# SPDX-License-Identifier: GPL-3.0-or-later
# Turns the King James text as Debian's bible-kjv prints it without
# pretty-printing (`bible -f RANGE`: one verse a line, "Psa23:1 The LORD is my
# shepherd; ...") into the book text format of corvessa-book
# (docs/book-format.md).
#
#   LC_ALL=C awk -v pages=305 -v title="..." -f kjv-to-book.awk verses.txt
#
# One section per verse; its body is the verse without the reference, its label
# the chapter number. Pages run from 1 to `pages` by running length: a
# section's page is 1 + floor(pages * characters before it / all characters),
# so each section starts on the page where its text begins. Run it in the C
# locale so that gawk and mawk both see bytes; characters are counted as UTF-8.

function characters(text,    rest) {
    rest = text
    return length(text) - gsub(/[\200-\277]/, "", rest)
}

function fail(message) {
    printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
    failed = 1
    exit 1
}

BEGIN {
    if (pages == "")
        pages = 305
    if (pages !~ /^[1-9][0-9]*$/) {
        print "kjv-to-book.awk: pages must be a positive whole number" > "/dev/stderr"
        failed = 1
        exit 1
    }
    count = 0
    total = 0
}

{
    sub(/\r$/, "")
    space = index($0, " ")
    reference = space > 0 ? substr($0, 1, space - 1) : $0
    # A book abbreviation ("Ge", "1Sm", "Psa"), then chapter:verse.
    if (reference !~ /^[1-3]?[A-Za-z]+[0-9]+:[0-9]+$/)
        fail("not a verse line: " $0)
    body = substr($0, space + 1)
    sub(/^[ \t]+/, "", body)
    sub(/[ \t]+$/, "", body)
    if (space == 0 || body == "")
        fail("a verse without text: " reference)
    match(reference, /[0-9]+:/)
    count++
    label[count] = substr(reference, RSTART, RLENGTH - 1) + 0
    text[count] = body
    size[count] = characters(body)
    total += size[count]
}

END {
    if (failed)
        exit 1
    if (count == 0) {
        print "kjv-to-book.awk: no verses in the input" > "/dev/stderr"
        exit 1
    }
    if (title != "")
        print "# " title
    print "# One section per verse; the label is the chapter number; pages 1 to " pages " by running length."
    before = 0
    page = 0
    chapter = ""
    for (i = 1; i <= count; i++) {
        at = 1 + int(pages * before / total)
        if (at != page) {
            print "@page " at
            page = at
        }
        if (label[i] "" != chapter) {
            print "@section " label[i]
            chapter = label[i] ""
        }
        body = text[i]
        if (body ~ /^[@#]/)
            body = "@" body
        print body
        before += size[i]
    }
}
