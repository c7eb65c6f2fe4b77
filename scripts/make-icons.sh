#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the icon's PNG sizes from its SVG, for desktops and icon themes that
# want pixels (hicolor themes look for 48x48 at least; the sizes run from 16
# to 256). The PNGs are committed, so building needs no SVG renderer; run this
# after editing the SVG (needs rsvg-convert, Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../packaging"
svg=org.corvessa.Corvessa.svg
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "icons/${size}x${size}"
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio "$svg" \
        --output "icons/${size}x${size}/org.corvessa.Corvessa.png"
done
