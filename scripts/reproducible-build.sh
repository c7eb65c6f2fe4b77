#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package twice from scratch, in two different folders, with
# the same SOURCE_DATE_EPOCH, and requires the two .deb files to be byte for
# byte the same. The suite's package test only packs one compiled tree twice
# (a full second build costs minutes); this is the whole check:
#
#   scripts/reproducible-build.sh [OUTDIR]     (default build/reproducible)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="${1:-$here/../build/reproducible}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
SOURCE_DATE_EPOCH="$(cd "$here/.." && dpkg-parsechangelog -STimestamp)"
export SOURCE_DATE_EPOCH
for n in 1 2; do
    bash "$here/build-package.sh" --fresh "$out/build$n"
done
first="$(ls "$out"/build1/*.deb)"
second="$(ls "$out"/build2/*.deb)"
if cmp -s "$first" "$second"; then
    echo "reproducible-build: identical: $(sha256sum "$first" | cut -d' ' -f1)  $(basename "$first")"
else
    echo "reproducible-build: the two builds differ" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope "$first" "$second" >&2 || true
    else
        diff <(dpkg-deb -c "$first") <(dpkg-deb -c "$second") >&2 || true
        cmp "$first" "$second" >&2 || true
    fi
    exit 1
fi
