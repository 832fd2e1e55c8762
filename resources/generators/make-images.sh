#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Brivola authors
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the program's pictures with ImageMagick: the about box picture, the main window's
# background and the speed buttons' glyphs (the application icon is drawn in
# resources/icons/brivola.svg; make-icons.sh renders it). The build uses the PNG files
# committed beside this script; run it again only to change a picture:
#   resources/generators/make-images.sh        (needs ImageMagick 6 and fonts-dejavu-core)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
res="$here/.."
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
book=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
for f in "$bold" "$book"; do
    [ -f "$f" ] || { echo "make-images: missing font $f (apt-get install fonts-dejavu-core)" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "make-images: ImageMagick's convert is missing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# PNG files without dates or other ancillary chunks, so that a new run gives the same bytes.
strip=(-strip -define png:exclude-chunks=date,time)

# ---------------------------------------------------------------------------------------------
# The landscape shared by the about picture and the background: sky, sun, hills, a road that
# runs to the horizon. $1 width, $2 height, $3 horizon y, $4 and $5 the sun's centre, $6 output.
landscape() {
    local w=$1 h=$2 hy=$3 sx=$4 sy=$5 out=$6
    local cx=$((w / 2))
    convert -size "${w}x${hy}" gradient:'#6fb8ea'-'#eaf6ff' \
        -size "${w}x$((h - hy))" gradient:'#86c96f'-'#4f9a43' -append \
        -fill '#fff6c8' -draw "circle $sx,$sy $((sx + 44)),$sy" \
        -fill '#ffe27a' -draw "circle $sx,$sy $((sx + 32)),$sy" \
        -fill 'rgba(255,255,255,0.85)' \
        -draw "ellipse 90,$((hy / 3)) 46,14 0,360" -draw "ellipse 125,$((hy / 3 - 8)) 34,16 0,360" \
        -draw "ellipse $((cx - 40)),$((hy / 2 + 10)) 40,10 0,360" \
        -draw "ellipse $((cx - 12)),$((hy / 2 + 3)) 28,12 0,360" \
        -fill '#a9d98f' -draw "ellipse $((w / 5)),$((hy + 18)) $((w / 3)),40 180,360" \
        -fill '#96cf7c' -draw "ellipse $((w * 4 / 5)),$((hy + 22)) $((w * 2 / 5)),46 180,360" \
        -fill '#7fc066' -draw "rectangle 0,$((hy + 10)) $w,$h" \
        -fill '#5d6670' -draw "polygon $((cx - 6)),$hy $((cx + 6)),$hy $((cx + w * 3 / 10)),$h $((cx - w * 3 / 10)),$h" \
        -stroke white -strokewidth 3 -fill none \
        -draw "line $((cx - 6)),$hy $((cx - w * 3 / 10 + 14)),$h" \
        -draw "line $((cx + 6)),$hy $((cx + w * 3 / 10 - 14)),$h" \
        -stroke none "$out"
    # Centre line: dashes that grow towards the viewer.
    local args=() y=$((hy + 6)) len=4 half=1
    while [ "$y" -lt "$h" ]; do
        args+=(-draw "polygon $((cx - half)),$y $((cx + half)),$y $((cx + half + 1)),$((y + len)) $((cx - half - 1)),$((y + len))")
        y=$((y + len * 2 + 2))
        len=$((len + len / 2 + 2))
        half=$((half + 1))
    done
    convert "$out" -fill '#f7f3e8' "${args[@]}" "$out"
}

# A warning triangle with a question mark, centred on $1,$2 with side $3, drawn on $4.
warning_sign() {
    local x=$1 y=$2 s=$3 img=$4
    local hgt=$((s * 866 / 1000))
    local top=$((y - hgt * 2 / 3)) base=$((y + hgt / 3))
    local inner=$((s * 62 / 100))
    local ihgt=$((inner * 866 / 1000))
    local itop=$((y - ihgt * 2 / 3 + s / 30)) ibase=$((y + ihgt / 3 + s / 30))
    convert "$img" \
        -fill '#8a8f96' -draw "rectangle $((x - s / 22)),$base $((x + s / 22)),$((base + s * 11 / 10))" \
        -fill '#d62828' -stroke '#9e1a1a' -strokewidth 2 -draw "polygon $x,$top $((x + s / 2)),$base $((x - s / 2)),$base" \
        -stroke none -fill white \
        -draw "polygon $x,$itop $((x + inner / 2)),$ibase $((x - inner / 2)),$ibase" \
        -font "$bold" -pointsize $((s * 36 / 100)) -fill '#202020' -gravity NorthWest \
        -annotate "+$((x - s * 10 / 100))+$((y - s * 24 / 100))" '?' \
        "$img"
}

# A round blue sign with a white arrow pointing up, centred on $1,$2, radius $3, drawn on $4.
arrow_sign() {
    local x=$1 y=$2 r=$3 img=$4
    convert "$img" \
        -fill '#8a8f96' -draw "rectangle $((x - r / 6)),$y $((x + r / 6)),$((y + r * 3))" \
        -fill white -draw "circle $x,$y $((x + r)),$y" \
        -fill '#1f5fbf' -draw "circle $x,$y $((x + r - 3)),$y" \
        -fill white -draw "polygon $x,$((y - r * 6 / 10)) $((x + r / 2)),$((y - r / 10)) $((x + r / 5)),$((y - r / 10)) \
$((x + r / 5)),$((y + r * 6 / 10)) $((x - r / 5)),$((y + r * 6 / 10)) $((x - r / 5)),$((y - r / 10)) $((x - r / 2)),$((y - r / 10))" \
        "$img"
}

# Text with a white outline and a soft shadow: $1 image, $2 font, $3 size, $4 colour, $5 y, $6 text.
title_text() {
    local img=$1 font=$2 size=$3 colour=$4 y=$5 text=$6
    convert "$img" \
        \( -clone 0 -alpha transparent -font "$font" -pointsize "$size" -gravity North \
           -fill 'rgba(0,0,0,0.35)' -annotate "+3+$((y + 3))" "$text" -blur 0x3 \) -composite \
        -font "$font" -pointsize "$size" -gravity North \
        -stroke white -strokewidth $((size / 12 + 2)) -fill white -annotate "+0+$y" "$text" \
        -stroke none -fill "$colour" -annotate "+0+$y" "$text" \
        "$img"
}

# ---------------------------------------------------------------------------------------------
# About box: 578 x 555, 24-bit.
about="$work/about.png"
landscape 578 555 330 66 62 "$about"
arrow_sign 92 372 32 "$about"
warning_sign 470 318 118 "$about"
title_text "$about" "$bold" 78 '#1d3f8f' 34 'Brivola'
title_text "$about" "$bold" 27 '#17325f' 132 "Quiz per l'esame di teoria"
# The version and the licence are drawn by the about box itself, at the foot of the road, so that
# the picture never states a version of its own.
convert "$about" \
    -fill none -stroke '#9aa7b5' -strokewidth 1 -draw 'rectangle 0,0 577,554' \
    -alpha off -type TrueColor "${strip[@]}" "PNG24:$res/images/about.png"

# ---------------------------------------------------------------------------------------------
# Main window background: 600 x 360, rounded corners on a transparent ground.
back="$work/background.png"
landscape 600 360 220 510 55 "$back"
warning_sign 500 214 84 "$back"
arrow_sign 96 248 24 "$back"
title_text "$back" "$bold" 64 '#1d3f8f' 30 'Brivola'
title_text "$back" "$bold" 22 '#17325f' 112 "Quiz per l'esame di teoria"
convert -size 600x360 xc:none -fill white -draw 'roundrectangle 0,0 599,359 28,28' "$work/mask.png"
convert "$back" "$work/mask.png" -alpha off -compose CopyOpacity -composite \
    \( -size 600x360 xc:none -fill none -stroke 'rgba(40,60,90,0.45)' -strokewidth 2 \
       -draw 'roundrectangle 1,1 598,358 27,27' \) -compose Over -composite \
    "${strip[@]}" "PNG32:$res/images/background.png"

# ---------------------------------------------------------------------------------------------
# Glyphs: drawn on a 256 x 256 canvas, scaled to 40 x 40 (the speed buttons' icon size) and 80 x 80 (@2x).
glyph() {
    local name=$1
    shift
    convert -size 256x256 xc:none "$@" "$work/$name-256.png"
    convert "$work/$name-256.png" -filter Lanczos -resize 40x40 "${strip[@]}" "PNG32:$res/glyphs/$name.png"
    convert "$work/$name-256.png" -filter Lanczos -resize 80x80 "${strip[@]}" "PNG32:$res/glyphs/$name@2x.png"
}

# The same glyph greyed and faded, for a button that is disabled.
disabled_glyph() {
    local name=$1
    for suffix in "" "@2x"; do
        convert "$res/glyphs/$name$suffix.png" -colorspace Gray -level 0%,100%,1.3 \
            -channel A -evaluate multiply 0.5 +channel -colorspace sRGB \
            "${strip[@]}" "PNG32:$res/glyphs/$name-disabled$suffix.png"
    done
}

# Exit: an open door with an arrow leaving it.
glyph exit \
    -fill '#7a4a24' -stroke '#4b2c12' -strokewidth 8 -draw 'rectangle 40,28 150,228' \
    -fill '#2d2d2d' -stroke none -draw 'rectangle 56,44 134,214' \
    -fill '#b5773d' -stroke '#4b2c12' -strokewidth 8 -draw 'polygon 56,44 116,64 116,232 56,214' \
    -fill '#f1d36b' -stroke none -draw 'circle 104,148 112,148' \
    -fill '#d62828' -stroke '#8f1414' -strokewidth 6 \
    -draw 'polygon 150,104 198,104 198,72 246,128 198,184 198,152 150,152'

# Open database: a yellow folder with a question sheet sticking out.
glyph open \
    -fill '#d9a21b' -stroke '#8c6508' -strokewidth 8 -draw 'polygon 20,60 96,60 116,82 236,82 236,216 20,216' \
    -fill white -stroke '#6b7785' -strokewidth 6 -draw 'rectangle 56,40 200,170' \
    -stroke '#1f5fbf' -strokewidth 10 -draw 'line 80,78 176,78' -draw 'line 80,108 176,108' \
    -draw 'line 80,138 146,138' \
    -fill '#f3c33f' -stroke '#8c6508' -strokewidth 8 -draw 'polygon 12,120 224,120 244,216 28,216'

# Settings: a grey cog.
cog=()
for a in 0 45 90 135 180 225 270 315; do
    cog+=(-draw "translate 128,128 rotate $a roundrectangle -22,-112 22,-64 6,6")
done
glyph setup \
    -fill '#7d8894' -stroke '#3f4852' -strokewidth 8 "${cog[@]}" \
    -draw 'circle 128,128 128,44' \
    -fill white -draw 'circle 128,128 128,96' \
    -fill '#3f4852' -stroke none -draw 'circle 128,128 128,116'

# New quiz: a card with a green play triangle.
glyph newquiz \
    -fill white -stroke '#4b5866' -strokewidth 8 -draw 'roundrectangle 36,20 196,236 14,14' \
    -stroke '#9aa7b5' -strokewidth 10 -draw 'line 64,60 168,60' -draw 'line 64,90 168,90' \
    -draw 'line 64,120 128,120' \
    -fill '#2e9e3e' -stroke '#1a6b26' -strokewidth 8 -draw 'circle 176,180 176,112' \
    -fill white -stroke none -draw 'polygon 156,148 212,180 156,212'

# Results: a clipboard with a tick and a bar chart.
glyph results \
    -fill '#c89b63' -stroke '#7a5a30' -strokewidth 8 -draw 'roundrectangle 40,24 216,240 16,16' \
    -fill white -stroke '#6b7785' -strokewidth 6 -draw 'rectangle 60,52 196,222' \
    -fill '#8a8f96' -stroke '#4b5866' -strokewidth 6 -draw 'roundrectangle 92,12 164,48 8,8' \
    -stroke none -fill '#1f5fbf' -draw 'rectangle 78,160 104,206' \
    -fill '#2e9e3e' -draw 'rectangle 116,128 142,206' \
    -fill '#d62828' -draw 'rectangle 154,176 180,206' \
    -fill none -stroke '#2e9e3e' -strokewidth 16 -draw 'polyline 80,96 110,122 170,68'

# About: a blue round sign with a white "i".
glyph about \
    -fill white -stroke '#1a4a99' -strokewidth 6 -draw 'circle 128,128 128,12' \
    -fill '#1f5fbf' -stroke none -draw 'circle 128,128 128,24' \
    -fill white -draw 'circle 128,72 128,52' \
    -draw 'roundrectangle 108,104 148,204 8,8' -draw 'rectangle 96,190 160,208' -draw 'rectangle 96,104 128,120'

# Read aloud: a loudspeaker with three sound waves.
glyph read \
    -fill '#4b5866' -stroke '#2a323b' -strokewidth 8 -draw 'polygon 28,96 76,96 136,40 136,216 76,160 28,160' \
    -fill none -stroke '#1f5fbf' -strokewidth 16 \
    -draw 'arc 120,88 176,168 -60,60' -draw 'arc 110,60 206,196 -60,60' -draw 'arc 100,32 236,224 -60,60'

for name in setup newquiz results read; do
    disabled_glyph "$name"
done

echo "make-images: pictures written under $res"
