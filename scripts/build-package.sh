#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package (dpkg-buildpackage -us -uc -b) from a copy of this
# tree, so the build's files and the .deb (which dpkg-buildpackage writes
# beside the source) stay under the build folder:
#
#   scripts/build-package.sh [--check] [--fresh] OUTDIR
#
# The .deb ends up in OUTDIR. The copy in OUTDIR/corvessa is kept, so a second
# run compiles only what changed. The package is built without its tests (the
# suite runs them); set DEB_BUILD_OPTIONS to build it otherwise.
#
# --check   then builds the package a second time from the same compiled
#           tree, requires the two .deb files to be byte for byte the same,
#           and runs lintian -EviIL +pedantic on it: any error or warning
#           fails. Exits 77 (a skip, to CTest) when the packaging tools are
#           not installed.
# --fresh   starts from an empty copy (a clean build from scratch).
#
# Every step's output is in OUTDIR/*.log; a failing step names its log.
set -euo pipefail

check=0 fresh=0
while [ $# -gt 0 ]; do
    case "$1" in
    --check) check=1 ;;
    --fresh) fresh=1 ;;
    -*) echo "Usage: scripts/build-package.sh [--check] [--fresh] OUTDIR" >&2; exit 2 ;;
    *) break ;;
    esac
    shift
done
[ $# -eq 1 ] || { echo "Usage: scripts/build-package.sh [--check] [--fresh] OUTDIR" >&2; exit 2; }

source="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$1"
out="$(cd "$1" && pwd)"
say() { echo "build-package: $*"; }
fail() {
    say "$1 failed; see $2" >&2
    tail -n 20 "$2" | sed 's/^/    /' >&2
    exit 1
}

need=()
for tool in dpkg-buildpackage dh dpkg-deb; do
    command -v "$tool" >/dev/null || need+=("$tool")
done
# dpkg-buildpackage checks for it before anything else.
dpkg-query -W -f='${Status}' build-essential 2>/dev/null | grep -q "install ok installed" || need+=(build-essential)
[ "$check" -eq 1 ] && { command -v lintian >/dev/null || need+=(lintian); }
if [ ${#need[@]} -gt 0 ]; then
    say "skipped: ${need[*]} not installed (scripts/install-deps.sh test installs build-essential, debhelper, dpkg-dev and lintian)"
    [ "$check" -eq 1 ] && exit 77
    exit 1
fi

# The copy: the files git knows (tracked, or new and not ignored), else
# everything but the build folders. Modification times are kept, so make
# rebuilds only what changed since the last run.
tree="$out/corvessa"
[ "$fresh" -eq 1 ] && rm -rf "$tree"
mkdir -p "$tree"
# Only the compiled tree is kept from the last run: a file since removed from
# the source must not linger in the copy.
find "$tree" -mindepth 1 -maxdepth 1 ! -name 'obj-*' -exec rm -rf {} +
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    (cd "$source" && tar --exclude='./build*' --exclude=./books --exclude=./.git --exclude='./obj-*' \
        --exclude=./debian/corvessa --exclude=./debian/.debhelper --exclude=./debian/files \
        --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp -cf - .) | tar -xf - -C "$tree"
fi

# JOBS, as the Makefile names it, caps the parallel jobs.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-nocheck parallel=${JOBS:-$(nproc 2>/dev/null || echo 2)}}"
# The date of the last changelog entry, as dpkg-buildpackage would take it;
# set here so both builds of --check surely share it.
SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(cd "$tree" && dpkg-parsechangelog -STimestamp)}"
export SOURCE_DATE_EPOCH

version="$(cd "$tree" && dpkg-parsechangelog -SVersion)"
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
deb="corvessa_${version}_${arch}.deb"

# -nc: a compiled tree from an earlier run is used again. dh's record of the
# steps done goes with the copy (it would skip the build), so configure and
# make run again and rebuild what changed.
build() {
    local log="$1"
    rm -f "$out/$deb"
    rm -f "$tree"/debian/debhelper-build-stamp "$tree"/debian/*.debhelper.log
    local clean=()
    [ -d "$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" ] && clean=(-nc)
    (cd "$tree" && dpkg-buildpackage -us -uc -b "${clean[@]}") >"$log" 2>&1 || fail "dpkg-buildpackage" "$log"
    mv "$out/$deb" "$out/$deb.new"
    rm -f "$out"/corvessa_"${version}"_*.buildinfo "$out"/corvessa_"${version}"_*.changes \
        "$out"/corvessa-dbgsym_"${version}"_*.*deb
    mv "$out/$deb.new" "$out/$deb"
}

say "building $deb (log $out/build.log)"
build "$out/build.log"
if [ "$check" -eq 0 ]; then
    say "$out/$deb"
    exit 0
fi

# Reproducible packaging: the same compiled tree packed again must give the
# same bytes (timestamps, file order, compression). A whole second build from
# scratch is left to scripts/reproducible-build.sh, too slow for the suite.
mv "$out/$deb" "$out/first.deb"
say "packing it again to compare (log $out/again.log)"
build "$out/again.log"
if ! cmp -s "$out/first.deb" "$out/$deb"; then
    say "the two builds differ:" >&2
    diff <(dpkg-deb -c "$out/first.deb") <(dpkg-deb -c "$out/$deb") >&2 || true
    exit 1
fi
rm -f "$out/first.deb"

say "lintian -EviIL +pedantic $deb (log $out/lintian.log)"
lintian -EviIL +pedantic "$out/$deb" >"$out/lintian.log" 2>&1 || true
if grep -E '^[EW]: ' "$out/lintian.log" >&2; then
    say "lintian reports errors or warnings; see $out/lintian.log" >&2
    exit 1
fi
grep -E '^[IPXO]: ' "$out/lintian.log" | sort | uniq -c | sed 's/^/    /' || true
say "identical on a second build, and no lintian error or warning"
