#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the application icon's PNG sizes from resources/icons/brivola.svg. The build and the
# installation use the committed PNG files; run this again only after changing the drawing:
#   resources/generators/make-icons.sh        (needs rsvg-convert: apt-get install librsvg2-bin)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
icons="$here/../icons"
command -v rsvg-convert >/dev/null || { echo "make-icons: rsvg-convert is missing (librsvg2-bin)" >&2; exit 1; }

for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --format png -o "$icons/brivola-$size.png" "$icons/brivola.svg"
done
echo "make-icons: icons written under $icons"
