#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the tests and the sample
# book need and this machine lacks. Safe to run again: it does nothing when all
# is there.
set -euo pipefail

packages=(
    g++ make cmake pkg-config
    mdbtools desktop-file-utils appstream
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libsqlite3-dev libfontconfig-dev
    bible-kjv bible-kjv-text
    xvfb xauth fonts-dejavu-core
    # The faces the tests set text in (DejaVu with its italics), and the metric
    # twins of the fonts the program names (Times New Roman, Arial).
    fonts-dejavu-extra fonts-liberation2 fontconfig
    # pdftotext, with which the tests read a printed PDF back.
    poppler-utils
    # The sanitized build of the tests and the fuzz targets.
    clang libclang-rt-14-dev
    # Benchmark only (make bench-outside): XTest input and XDamage frames.
    libx11-dev libxtst-dev libxdamage-dev libxext-dev
)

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
