#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs from Debian's packages whatever this machine lacks:
#
#   scripts/install-deps.sh run     what building and running the program and
#                                   building the sample book need
#   scripts/install-deps.sh test    that, and what the tests need besides
#
# Safe to run again: it does nothing when all is there.
set -euo pipefail

what="${1:-test}"
case "$what" in
run | test) ;;
*) echo "Usage: scripts/install-deps.sh run|test" >&2; exit 2 ;;
esac

packages=(
    g++ make cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev
    libsqlite3-dev libfontconfig-dev
    # The readers of corvessa-book import: zip containers (EPUB, ODT, DOCX),
    # XML and HTML, Markdown, and SWORD's Bible modules.
    libzip-dev libxml2-dev libmd4c-dev libsword-dev
    # The public-domain King James text the sample book is built from.
    bible-kjv bible-kjv-text
    # The metric twins of the fonts the program names (Times New Roman,
    # Arial), and a face for everything else.
    fonts-liberation2 fonts-dejavu-core fontconfig
)
# On a Wayland desktop the program runs natively with Qt's Wayland plugin.
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    packages+=(qt6-wayland)
fi
if [ "$what" = test ]; then
    packages+=(
        # The private X servers that the tests of start-up messages and of a
        # lost display, and the benchmark, run the program under.
        xvfb xauth
        # The outside benchmark (make bench-outside): XTest input, XDamage frames.
        libx11-dev libxtst-dev libxdamage-dev libxext-dev
        # The faces the tests set text in (DejaVu with its italics).
        fonts-dejavu-extra
        # The check of the program under a Wayland compositor (app.wayland).
        weston qt6-wayland
        # Importing older desktop-database books.
        mdbtools
        # Real files the import tests read: cxxtest's EPUB and HTML guide,
        # aprx's ODT manual, the KJV and WEB SWORD modules, and mrtg-contrib's
        # Access database (through mdbtools).
        cxxtest aprx sword-text-kjv sword-text-web mrtg-contrib
        # The validators of the install test, and the file-type database it checks.
        desktop-file-utils appstream shared-mime-info
        # pdftotext, with which the tests read a printed PDF back.
        poppler-utils
        # The sanitized build of the tests and the fuzz targets.
        clang libclang-rt-14-dev
        # The Debian package and its lintian check; dpkg-buildpackage
        # refuses to start without build-essential.
        build-essential debhelper dpkg-dev lintian
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
# Through env, since sudo drops the caller's environment: without it a package
# that asks a question would stop the install to ask it.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
