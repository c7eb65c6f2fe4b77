#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Formats every C++ file git tracks with the project's .clang-format; with
# --check, changes nothing and lists the files that differ (exit 1 if any).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed" >&2; exit 2; }
check=0
[ "${1:-}" = --check ] && check=1
differ=0
while IFS= read -r file; do
    if [ "$check" -eq 1 ]; then
        if ! clang-format --style=file "$file" | cmp -s - "$file"; then
            echo "$file"
            differ=1
        fi
    else
        clang-format -i --style=file "$file"
    fi
done < <(git ls-files '*.cpp' '*.h')
exit "$differ"
