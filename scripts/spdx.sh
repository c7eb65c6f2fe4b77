#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the top of every source file that lacks one:
#
#   // SPDX-License-Identifier: GPL-3.0-or-later     C++ sources and headers
#   # SPDX-License-Identifier: GPL-3.0-or-later      CMake, shell, awk, make, Python,
#                                                    desktop entries
#   .\" SPDX-License-Identifier: GPL-3.0-or-later     manual pages
#
# after a #! line where there is one. A file that already names a licence
# (any SPDX-License-Identifier in its first lines) is left as it is, so the
# script can be run again at any time.
#
#   scripts/spdx.sh            add the line where it is missing
#   scripts/spdx.sh --check    only list the files without it; exit 1 if any
set -euo pipefail

check=0
case "${1:-}" in
--check) check=1 ;;
"") ;;
*) echo "Usage: scripts/spdx.sh [--check]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

line='SPDX-License-Identifier: GPL-3.0-or-later'

# The files git knows (tracked, or new and not ignored); without git, the tree
# but for build output.
list_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard
    else
        find . \( -path './build*' -o -path ./books -o -path ./.git -o -path './debian/corvessa' \
            -o -path './obj-*' \) -prune -o -type f -printf '%P\0'
    fi
}

# The comment that starts a line in this file, or nothing for a file that is
# not source.
comment_for() {
    case "$1" in
    fuzz/corpus/*) ;;
    *.cpp | *.h) echo '//' ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.awk | *.py | Makefile | */Makefile | debian/rules | .ci/* | *.desktop) echo '#' ;;
    *.1) echo '.\"' ;;
    esac
}

missing=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    mark="$(comment_for "$file")"
    [ -n "$mark" ] || continue
    head -n 5 "$file" | grep -q 'SPDX-License-Identifier:' && continue
    if [ "$check" -eq 1 ]; then
        echo "no licence line: $file"
        missing=1
        continue
    fi
    tmp="$(mktemp "$file.XXXXXX")"
    if head -n 1 "$file" | grep -q '^#!'; then
        { head -n 1 "$file"; echo "$mark $line"; tail -n +2 "$file"; } >"$tmp"
    else
        { echo "$mark $line"; cat "$file"; } >"$tmp"
    fi
    chmod --reference="$file" "$tmp"
    mv "$tmp" "$file"
    echo "added: $file"
done < <(list_files)

if [ "$check" -eq 1 ] && [ "$missing" -eq 1 ]; then
    echo "Run scripts/spdx.sh to add the line." >&2
    exit 1
fi
exit 0
